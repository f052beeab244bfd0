# Every third-party library the project links, found the way Debian 12 ships them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(pugixml REQUIRED)
find_package(SQLite3 REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
# The Qt targets (qtlib/, qt/ and their tests) turn on AUTOMOC and AUTORCC in their own folders.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)
# GDBM ships no pkg-config file.
find_path(GDBM_INCLUDE_DIR gdbm.h REQUIRED)
find_library(GDBM_LIBRARY gdbm REQUIRED)
add_library(GDBM::GDBM UNKNOWN IMPORTED)
set_target_properties(GDBM::GDBM PROPERTIES IMPORTED_LOCATION ${GDBM_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${GDBM_INCLUDE_DIR})
