/*
 * Turns exceptions that escape Qt event handlers into an error dialog. Application::notify()
 * catches them around the delivery and passes them, with a description of that delivery, to
 * report_unhandled_error(), which logs the text and then shows it. install_excepthook() has to run
 * first, because it sets the flag and the address used there; it also places a terminate handler
 * for errors that never pass through notify().
 */
#include "qtlib/excepthook.h"

#include <cstdlib>

#include <QEvent>
#include <QMetaEnum>

#include "qtlib/error_report_dialog.h"
#include "qtlib/text_conversion.h"
#include "tscommon/exception_text.h"
#include "tscommon/log.h"

namespace qtlib {
namespace {

// Touched on the GUI thread only.
bool hook_installed = false;
QString hook_url;

std::terminate_handler previous_terminate = nullptr;

// The exception pointer is null when the program terminates without an active exception, and then
// nothing is logged. abort() is reached when there is no earlier handler or when that handler
// returns.
[[noreturn]] void log_and_terminate() {
  if (const std::exception_ptr error = std::current_exception())
    tscommon::log::critical("Unhandled error ended the program: %s",
                            tscommon::describe_exception(error).c_str());
  if (previous_terminate)
    previous_terminate();
  std::abort();
}

// Gives for example "while QPushButton handled the event MouseButtonPress". A type without a name
// in the enum, such as a custom 1001, is shown as its number.
QString describe_delivery(const QMetaObject* receiver_class, QEvent::Type event_type) {
  const char* event_name =
      QMetaEnum::fromType<QEvent::Type>().valueToKey(static_cast<int>(event_type));
  return QStringLiteral("while %1 handled the event %2")
      .arg(QString::fromLatin1(receiver_class->className()),
           event_name ? QString::fromLatin1(event_name)
                      : QString::number(static_cast<int>(event_type)));
}

} // namespace

void install_excepthook(const QString& github_url) {
  hook_url = github_url;
  // A second call changes just the address. Setting the handler again would save log_and_terminate
  // as its own predecessor, and it would then call itself without end.
  if (!hook_installed) {
    previous_terminate = std::set_terminate(log_and_terminate);
    hook_installed = true;
  }
}

bool report_unhandled_error(const std::exception_ptr& error, const QString& where) {
  if (!hook_installed)
    return false;
  QString text = to_qstring(tscommon::describe_exception(error));
  if (!where.isEmpty())
    text += QStringLiteral("\n") + where;
  // Logged before the dialog is built, so the record exists even if showing the dialog fails.
  tscommon::log::error("Unhandled error: %s", from_qstring(text).c_str());
  ErrorReportDialog dialog(nullptr, hook_url, text);
  // Blocks until the user closes the dialog.
  dialog.exec();
  return true;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Taken before delivery: the handler that fails may have destroyed the receiver or the event.
  const QMetaObject* receiver_class = receiver->metaObject();
  const QEvent::Type event_type = event->type();
  std::exception_ptr error;
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    error = std::current_exception();
  }
  // The dialog runs its own event loop, so it is shown outside the handler of the error.
  if (!report_unhandled_error(error, describe_delivery(receiver_class, event_type)))
    std::rethrow_exception(error);
  return false;
}

} // namespace qtlib
