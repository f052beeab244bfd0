// The desktop application: start-up in a fixed order, then the event loop until the user quits.
#include <locale>
#include <memory>

#include "core/app/mode_profile.h"
#include "qt/app.h"
#include "qt/platform.h"
#include "qt/termination.h"
#include "qtlib/excepthook.h"
#include "qtlib/log_file.h"
#include "qtlib/qt_desktop_services.h"
#include "qtlib/text_conversion.h"
#include "qtpe/file.h"
#include "tscommon/desktop_services.h"
#include "tscommon/translation.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace {

// A stored language is passed on as the choice; an empty setting becomes nullopt, beside the
// system locale's name. The callback then adds Qt's own texts for the code it receives: "fr" loads
// "qtbase_fr".
void installTranslations(QCoreApplication& app) {
  const QString stored = QSettings().value(QStringLiteral("Language")).toString();
  // The string_view passed below points into this string, which must therefore live through the
  // call.
  const std::string stored_code = qtlib::from_qstring(stored);
  tscommon::install_gettext_trans_under_qt(
      qtlib::qstring_to_path(fkqt::LOCALE_PATH()),
      stored.isEmpty() ? std::nullopt : std::optional<std::string_view>(stored_code),
      qtlib::from_qstring(QLocale::system().name()), [&app](std::string_view code) {
        // A translator that finds no file is deleted at once instead of staying with the
        // application.
        auto* qt_texts = new QTranslator(&app);
        if (qt_texts->load(QStringLiteral("qtbase_") + qtlib::to_qstring(code),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
          QCoreApplication::installTranslator(qt_texts);
        else
          delete qt_texts;
      });
}

} // namespace

int main(int argc, char** argv) {
  auto app = std::make_unique<qtlib::Application>(argc, argv);
  // The names must be set before installTranslations, whose default-constructed QSettings uses
  // them to find the stored language.
  QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick Software"));
  QCoreApplication::setApplicationName(QStringLiteral("Fennikin"));
  QCoreApplication::setApplicationVersion(QStringLiteral(FENNIKIN_VERSION));
  tscommon::set_desktop_services(std::make_shared<qtlib::QtDesktopServices>());
  core::set_picture_file_class(qtpe::file_class());
  const qtlib::QtLogging logging = qtlib::setupQtLogging();
  installTranslations(*app);
  // Owned by the application object, so that its timer goes before the event loop's machinery.
  auto* termination = new fkqt::TerminationWatch(app.get());
  QGuiApplication::setWindowIcon(
      QIcon(QStringLiteral(":/") + QString::fromUtf8(fkqt::Fennikin::LOGO_NAME)));
  QGuiApplication::setDesktopFileName(fkqt::DESKTOP_FILE_NAME());
  // Built after the translations are installed, because pages translate their texts once, while
  // being constructed.
  auto controller = std::make_unique<fkqt::Fennikin>();
  termination->setController(controller.get());
  qtlib::install_excepthook(fkqt::ISSUES_URL());

  const int status = QCoreApplication::exec();
  // The controller goes first, while the application object its Qt objects depend on still exists.
  // `logging` lasts until main returns, past both resets.
  controller.reset();
  app.reset();
  return status;
}
