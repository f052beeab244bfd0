/*
 * Locates the data folders from the program's own location at each call, and passes on settings
 * fixed at build time.
 */
#include "qt/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace fkqt {

namespace {

bool holdsData(const QDir& folder) {
  return folder.exists(QStringLiteral("help")) || folder.exists(QStringLiteral("locale"));
}

} // namespace

QString BASE_PATH() {
  // For a program in /usr/bin, `parent` is /usr and `shared` is /usr/share/fennikin.
  const QDir parent = QFileInfo(QCoreApplication::applicationDirPath()).dir();
  const QDir shared(parent.filePath(QStringLiteral("share/fennikin")));
  if (holdsData(shared))
    return shared.path();
  if (holdsData(parent))
    return parent.path();
  return {};
}

QString HELP_PATH() {
  const QString base = BASE_PATH();
  // An empty base needs its own case: appending "/help" to it would name a folder at the file
  // system's root.
  return base.isEmpty() ? QStringLiteral("help") : base + QStringLiteral("/help");
}

QString LOCALE_PATH() {
  const QString base = BASE_PATH();
  return base.isEmpty() ? QStringLiteral("locale") : base + QStringLiteral("/locale");
}

QString INITIAL_FOLDER_IN_DIALOGS() {
#ifdef Q_OS_WIN
  return QStringLiteral("C:\\");
#else
  return QStringLiteral("/");
#endif
}

QString DESKTOP_FILE_NAME() {
  return QStringLiteral(FENNIKIN_APP_ID);
}

QString HELP_URL() {
  return QStringLiteral(FENNIKIN_HELP_URL);
}

QString ISSUES_URL() {
  return QStringLiteral(FENNIKIN_ISSUES_URL);
}

} // namespace fkqt
