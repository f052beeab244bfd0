#pragma once

#include <QString>

// Where the front-end finds its installed files, and where its first folder chooser opens.
namespace fkqt {

// The folder that holds the help and the translations: share/fennikin beside the program's bin
// folder (an installation under a prefix, and the build tree, which mirrors it), else the parent of
// the program's folder when they lie there (a folder unpacked as it is); otherwise empty, and the
// folders below are relative to the working directory.
QString BASE_PATH();
QString HELP_PATH();
QString LOCALE_PATH();
// The root of the file system ("C:\" on Windows).
QString INITIAL_FOLDER_IN_DIALOGS();

// Settings of the build.
// The installed desktop entry's name without ".desktop": a Wayland desktop knows the windows'
// icon and name from it alone.
QString DESKTOP_FILE_NAME();
QString HELP_URL();
QString ISSUES_URL();

} // namespace fkqt
