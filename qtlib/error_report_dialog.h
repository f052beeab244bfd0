#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace qtlib {

// Shows an unhandled error with the application's name and version, asks the user to report it
// and offers to open the issue tracker.
class ErrorReportDialog : public QDialog {
  Q_OBJECT

public:
  // `error` is the error's type, message and where it happened, as text.
  ErrorReportDialog(QWidget* parent, const QString& github_url, const QString& error);

  // The text shown in the report area.
  QString errorText() const;

private slots:
  void goToGithub();

private:
  QString github_url_;
  QPlainTextEdit* error_text_;
};

} // namespace qtlib
