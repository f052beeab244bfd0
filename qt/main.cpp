// The desktop application: start-up in a fixed order, then the event loop until the user quits.
#include <csignal>
#include <locale>
#include <memory>

#include "qt/app.h"
#include "qt/platform.h"
#include "qtlib/excepthook.h"
#include "qtlib/log_file.h"
#include "qtlib/qt_desktop_services.h"
#include "qtlib/text_conversion.h"
#include "tscommon/desktop_services.h"
#include "tscommon/translation.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

namespace {

// Set by the signal handler, which may do nothing else safely; the idle timer carries the request
// to the controller on the GUI thread.
volatile std::sig_atomic_t termination_requested = 0;

extern "C" void signalHandler(int) {
  termination_requested = 1;
}

void setUpSignals() {
  std::signal(SIGINT, signalHandler);
  std::signal(SIGTERM, signalHandler);
#ifdef SIGQUIT
  std::signal(SIGQUIT, signalHandler);
#endif
}

void installTranslations(QCoreApplication& app) {
  const QString stored = QSettings().value(QStringLiteral("Language")).toString();
  const std::string code = tscommon::effective_language(
      stored.isEmpty() ? std::nullopt : std::optional<std::string>(qtlib::from_qstring(stored)),
      qtlib::from_qstring(QLocale::system().name()));
  tscommon::set_process_locale(code);
  tscommon::install_gettext_trans(qtlib::qstring_to_path(fkqt::LOCALE_PATH()), code);
  auto* qt_texts = new QTranslator(&app);
  if (qt_texts->load(QStringLiteral("qtbase_") + qtlib::to_qstring(code),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt_texts);
}

} // namespace

int main(int argc, char** argv) {
  auto app = std::make_unique<qtlib::Application>(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick Software"));
  QCoreApplication::setApplicationName(QStringLiteral("Fennikin"));
  QCoreApplication::setApplicationVersion(QStringLiteral("4.1.0"));
  tscommon::set_desktop_services(std::make_shared<qtlib::QtDesktopServices>());
  const qtlib::QtLogging logging = qtlib::setupQtLogging();
  installTranslations(*app);
  setUpSignals();

  std::unique_ptr<fkqt::Fennikin> controller;
  QTimer idle;
  QObject::connect(&idle, &QTimer::timeout, [&controller] {
    if (termination_requested && controller) {
      termination_requested = 0;
      emit controller->terminationRequested();
    }
  });
  idle.start(500);

  QGuiApplication::setWindowIcon(
      QIcon(QStringLiteral(":/") + QString::fromUtf8(fkqt::Fennikin::LOGO_NAME)));
  // Signals that arrived before the controller existed are dropped.
  termination_requested = 0;
  controller = std::make_unique<fkqt::Fennikin>();
  qtlib::install_excepthook(fkqt::ISSUES_URL());

  const int status = QCoreApplication::exec();
  controller.reset();
  app.reset();
  return status;
}
