/*
 * Builds a dialog around an error text that is already complete: the constructor assembles the
 * report, fills a read-only text area and wires two buttons. The default button hands the stored
 * address to the desktop and leaves the dialog open, while the other ends it through reject(). The
 * widgets are children of the dialog, so they are deleted with it.
 */
#include "qtlib/error_report_dialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "qtlib/layout.h"
#include "qtlib/trans.h"

namespace qtlib {
namespace {

constexpr int BUTTON_MIN_WIDTH = 110;

QString line_separator() {
#ifdef Q_OS_WIN
  return QStringLiteral("\r\n");
#else
  return QStringLiteral("\n");
#endif
}

QLabel* wrapped_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

} // namespace

ErrorReportDialog::ErrorReportDialog(QWidget* parent, const QString& github_url,
                                     const QString& error)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      github_url_(github_url) {
  setWindowTitle(qtlib::tr("Error Report"));
  resize(553, 349);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      wrapped_label(qtlib::tr("Something went wrong. How about reporting the error?"), this));

  error_text_ = new QPlainTextEdit(this);
  error_text_->setReadOnly(true);
  QString text =
      fill(QStringLiteral("Application Name: {}\nVersion: {}\n\n{}"),
           {QCoreApplication::applicationName(), QCoreApplication::applicationVersion(), error});
  // Done after the fill, so line breaks inside the error text are converted along with those of
  // the template.
  text.replace(QLatin1Char('\n'), line_separator());
  error_text_->setPlainText(text);
  layout->addWidget(error_text_);

  layout->addWidget(wrapped_label(
      qtlib::tr(
          "Error reports should be reported as Github issues. You can copy the error traceback "
          "above and paste it in a new issue.\n\nPlease make sure to run a search for any already "
          "existing issues beforehand. Also make sure to test the very latest version available "
          "from the repository, since the bug you are experiencing might have already been "
          "patched.\n\nWhat usually really helps is if you add a description of how you got the "
          "error. Thanks!\n\nAlthough the application should continue to run after this error, it "
          "may be in an unstable state, so it is recommended that you restart the application."),
      this));

  auto* close_button = new QPushButton(qtlib::tr("Close"), this);
  close_button->setMinimumWidth(BUTTON_MIN_WIDTH);
  connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
  auto* github_button = new QPushButton(qtlib::tr("Go to Github"), this);
  github_button->setMinimumWidth(BUTTON_MIN_WIDTH);
  // Pressing Enter in the dialog therefore opens the address rather than closing the report.
  github_button->setDefault(true);
  connect(github_button, &QPushButton::clicked, this, &ErrorReportDialog::goToGithub);
  // The leading empty item becomes a growing space that pushes both buttons to the right. The row
  // is created without a parent, and addLayout() takes ownership of it.
  layout->addLayout(horizontalWrap({std::monostate{}, close_button, github_button}));
}

// Read back from the editor, which returns its line breaks as "\n" whatever separator was put in.
QString ErrorReportDialog::errorText() const {
  return error_text_->toPlainText();
}

void ErrorReportDialog::goToGithub() {
  QDesktopServices::openUrl(QUrl(github_url_));
}

} // namespace qtlib
