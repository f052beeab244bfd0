#pragma once

#include <exception>

#include <QApplication>
#include <QString>

namespace qtlib {

// Makes every error that nothing handles on the GUI thread show in an error report dialog (modal,
// without parent) that offers `github_url`; the application then goes on. An error raised while
// that dialog is shown comes back the same way. Errors that end the process elsewhere (another
// thread, outside the event loop) are logged before it ends.
void install_excepthook(const QString& github_url);

// Hands an error to the installed hook; with no hook installed, false and nothing happens.
// `where` says where it happened.
bool report_unhandled_error(const std::exception_ptr& error, const QString& where);

// The application object. What an event handler lets escape reaches the hook instead of ending the
// process; without a hook it goes on up as before.
class Application : public QApplication {
  Q_OBJECT

public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace qtlib
