// The results page after a real scan, grabbed into a PNG: the README's picture comes from here
// (FENNIKIN_SCREENSHOT names the file; otherwise it goes to a temporary folder and is only
// checked).

#include <gtest/gtest.h>

#include <cstdlib>

#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "core/gui/result_table.h"
#include "qt/details_dialog.h"
#include "qt/details_dialog_factory.h"
#include "qt/results_model.h"
#include "qt/results_view.h"
#include "qt/results_window.h"
#include "qtlib/text_conversion.h"
#include "tests/qt/results_fixture.h"

namespace {

class ResultsScreenshot : public results_testing::ResultsFixture {};

TEST_F(ResultsScreenshot, PageAfterAScan) {
  // The three contents differ, so the seven copies below form exactly three groups: the photo
  // three times, the report twice and the song twice.
  const std::string holiday(48'000, 'h');
  const std::string report(2'300, 'r');
  const std::string song(912'000, 's');
  dir.create_file("tree/Pictures/2023 Holiday/beach.jpg", holiday, 1'690'000'000);
  dir.create_file("tree/Downloads/beach (1).jpg", holiday, 1'695'000'000);
  dir.create_file("tree/Backup/phone/IMG_2041.jpg", holiday, 1'689'000'000);
  dir.create_file("tree/Documents/quarterly report.odt", report, 1'700'000'000);
  dir.create_file("tree/Desktop/quarterly report final.odt", report, 1'700'100'000);
  dir.create_file("tree/Music/Album/01 Opening.flac", song, 1'600'000'000);
  dir.create_file("tree/Backup/music/01 Opening.flac", song, 1'600'000'000);
  // Nothing else has this content, so the file joins no group and the count checked after the scan
  // stays at three.
  dir.create_file("tree/Documents/notes.txt", "alone", 1'700'000'000);
  scan();
  ASSERT_EQ(app.results().groups().size(), 3u);

  fkqt::ResultWindow page(host);
  page.resize(900, 520);
  fkqt::DetailsDialog* details = fkqt::makeDetailsDialog(core::AppMode::Standard, page, host);
  details->show();
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  core::gui::ResultTable& table = page.resultsModel().resultTable();
  // Only markable rows are asked for their file name, and IMG_2041.jpg is passed over, so it stays
  // unmarked even when it is a duplicate.
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table.row(i).markable() && table.row(i).dupe()->name() != "IMG_2041.jpg")
      table.row(i).set_marked(true);
  }
  table.select({1});
  // Two clicks leave the box as it was, but send the change of delta values through the page once
  // in each direction before the picture is taken.
  page.deltaValuesCheckBox->click();
  page.deltaValuesCheckBox->click();
  // Runs the updates still queued by the marking, the selection and the clicks, so that the grab
  // shows their result.
  QCoreApplication::processEvents();

  const QImage image = page.grab().toImage();
  ASSERT_FALSE(image.isNull());
  const char* target = std::getenv("FENNIKIN_SCREENSHOT");
  const tscommon::Path path = target ? tscommon::Path(target) : dir / "results-page.png";
  EXPECT_TRUE(image.save(qtlib::path_to_qstring(path)));
}

} // namespace
