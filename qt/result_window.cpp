/*
 * Shows the duplicate groups as a two-level tree with a statistics line below. There is no partial
 * update: a change notice runs refresh, which throws the tree away and builds it again from the
 * current results. The window only reads the results; what it writes is its own position, into the
 * preferences, when it is closed.
 */
#include "qt/result_window.h"

#include "core/app/fennikin.h"
#include "qt/app.h"
#include "qtlib/text_conversion.h"
#include "tscommon/format.h"
#include "tscommon/translation.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fkqt {

namespace {

QString ui(const char* text) {
  return qtlib::to_qstring(tscommon::tr(text, "ui"));
}

// Fills the cells in the order of the header labels, so columns 2 and 3 are the size and the
// match, aligned right. The item has no parent yet; the caller must hang it in the tree, which
// then owns it.
QTreeWidgetItem* file_item(const core::FilePtr& file, const QString& match) {
  auto* item = new QTreeWidgetItem(
      {qtlib::to_qstring(file->name()), qtlib::path_to_qstring(file->folder_path()),
       qtlib::to_qstring(tscommon::format_size(static_cast<double>(file->size()), /*decimal=*/0,
                                               /*forcepower=*/1)),
       match});
  item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

} // namespace

ResultWindow::ResultWindow(Fennikin& app, QWidget* parent)
    : QMainWindow(parent), FennikinListener(app.model()), app_(app) {
  setWindowTitle(QString::fromUtf8(Fennikin::NAME) + QStringLiteral(" - ") + ui("Results"));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  resultsView = new QTreeWidget(central);
  resultsView->setHeaderLabels({ui("Filename"), ui("Folder"), ui("Size"), ui("Match %")});
  resultsView->setRootIsDecorated(true);
  resultsView->setUniformRowHeights(true);
  resultsView->setAlternatingRowColors(true);
  resultsView->setSelectionBehavior(QAbstractItemView::SelectRows);
  resultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  resultsView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  resultsView->header()->setStretchLastSection(false);
  layout->addWidget(resultsView, 1);
  statsLabel = new QLabel(central);
  layout->addWidget(statsLabel);
  setCentralWidget(central);
  if (app_.prefs().resultWindowRect)
    setGeometry(*app_.prefs().resultWindowRect);
  // Qualified because QObject has a connect of its own. It follows the creation of the widgets,
  // since a notice runs refresh, which uses them; the call after it shows results that exist
  // already.
  FennikinListener::connect();
  refresh();
}

ResultWindow::~ResultWindow() = default;

void ResultWindow::refresh() {
  resultsView->clear();
  QFont bold = resultsView->font();
  bold.setBold(true);
  for (const core::GroupPtr& group : app_.model().results().groups()) {
    const core::FilePtr ref = group->ref();
    // A group without a reference is left out whole, its duplicates included.
    if (!ref)
      continue;
    QTreeWidgetItem* ref_item = file_item(ref, {});
    for (int column = 0; column < resultsView->columnCount(); ++column)
      ref_item->setFont(column, bold);
    for (const core::FilePtr& dupe : group->dupes()) {
      const auto match = group->get_match_of(*dupe);
      ref_item->addChild(file_item(dupe, match ? QString::number(match->percentage) : QString()));
    }
    resultsView->addTopLevelItem(ref_item);
  }
  resultsView->expandAll();
  // Column 1 is left out because it stretches to fill the width.
  for (int column : {0, 2, 3})
    resultsView->resizeColumnToContents(column);
  statsLabel->setText(qtlib::to_qstring(app_.model().stat_line()));
}

void ResultWindow::closeEvent(QCloseEvent* event) {
  app_.prefs().resultWindowRect = geometry();
  event->accept();
}

} // namespace fkqt
