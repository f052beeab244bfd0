#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "core/app/fennikin.h"
#include "qt/app.h"
#include "qt/directories_dialog.h"
#include "qt/directories_model.h"
#include "qt/results_window.h"
#include "qtlib/text_conversion.h"
#include "support/temp_dir.h"
#include "support/temp_settings.h"

namespace testing_support {

// Answers every message box that opens while it lives, recording its text: questions with
// `answer`, information with OK. Message boxes run their own event loop, so a test cannot answer
// them in line.
class BoxAnswerer {
public:
  explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Yes) : answer_(answer) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { answer_open_box(); });
    timer_.start(5);
  }

  void set_answer(QMessageBox::StandardButton answer) { answer_ = answer; }
  std::vector<std::string> texts;

private:
  void answer_open_box() {
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* candidate = qobject_cast<QMessageBox*>(widget);
      if (candidate && candidate->isVisible() && !candidate->property("answered").toBool())
        box = candidate;
    }
    if (!box)
      return;
    box->setProperty("answered", true);
    texts.push_back(qtlib::from_qstring(box->text()));
    QAbstractButton* button = box->button(answer_);
    if (!button)
      button = box->button(QMessageBox::Ok);
    if (button)
      button->click();
  }

  QMessageBox::StandardButton answer_;
  QTimer timer_;
};

// Answers the next file or folder chooser that opens while it lives: chooses `name`, or cancels
// when it is empty. Records the chooser's caption.
class ChooserAnswerer {
public:
  explicit ChooserAnswerer(QString name) : name_(std::move(name)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { answer_open_chooser(); });
    timer_.start(5);
  }

  QString caption;

private:
  void answer_open_chooser() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* chooser = qobject_cast<QFileDialog*>(widget);
      if (!chooser || !chooser->isVisible() || chooser->property("answered").toBool())
        continue;
      chooser->setProperty("answered", true);
      caption = chooser->windowTitle();
      if (name_.isEmpty()) {
        chooser->reject();
        return;
      }
      chooser->selectFile(name_);
      static_cast<QDialog*>(chooser)->accept();
      return;
    }
  }

  QString name_;
  QTimer timer_;
};

// A settings store, an application data folder and a folder to scan of their own.
class AppFixture : public testing::Test {
protected:
  std::unique_ptr<fkqt::Fennikin> start() {
    return std::make_unique<fkqt::Fennikin>(appdata.path());
  }

  static QMimeData* uri_list(const QString& text) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), text.toLatin1());
    return data;
  }

  static void drop(fkqt::Fennikin& app, const QStringList& paths) {
    QString text;
    for (const QString& path : paths)
      text += QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()) + QStringLiteral("\r\n");
    std::unique_ptr<QMimeData> data(uri_list(text));
    app.directories_dialog().directoriesModel->dropMimeData(data.get(), Qt::CopyAction, -1, -1, {});
  }

  static void choose_scan_type(fkqt::Fennikin& app, core::ScanType type) {
    QComboBox& box = *app.directories_dialog().scanTypeComboBox;
    box.setCurrentIndex(box.findData(static_cast<int>(type)));
  }

  // The groups shown, once the scan has ended.
  static int wait_for_groups(fkqt::Fennikin& app) {
    const bool done = QTest::qWaitFor(
        [&] {
          return !app.model().progress_window().job_running() && app.resultWindow() &&
                 !app.model().results().groups().empty();
        },
        20000);
    return done ? static_cast<int>(app.model().results().groups().size()) : 0;
  }

  TempSettings settings;
  TempDir appdata;
  TempDir folders;
};

} // namespace testing_support
