# Installation in the XDG locations, and the Debian package made from it (cpack -G DEB).
#
# The program finds its catalogues and help in share/fennikin beside its bin folder, so the data
# folder must stay share below the same prefix as the programs.
include(GNUInstallDirs)
if(NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(FATAL_ERROR "Fennikin finds its data in PREFIX/share/fennikin: keep CMAKE_INSTALL_DATADIR at share")
endif()

set(FENNIKIN_HOMEPAGE_URL "https://fennikin.example.org/" CACHE STRING "The project's home page")
set(FENNIKIN_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(data_build_dir ${CMAKE_BINARY_DIR}/share)

# The help, copied into the build tree where the program looks for it.
set(help_index ${FENNIKIN_DATA_BUILD_DIR}/help/index.html)
add_custom_command(
  OUTPUT ${help_index}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/help/index.html ${help_index}
  DEPENDS ${CMAKE_SOURCE_DIR}/help/index.html
  COMMENT "Copying the local help"
  VERBATIM)

# The desktop entry and the AppStream metadata, named after the application's identifier.
configure_file(${CMAKE_SOURCE_DIR}/data/fennikin.desktop.in
               ${data_build_dir}/applications/${FENNIKIN_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/metainfo.xml.in
               ${data_build_dir}/metainfo/${FENNIKIN_APP_ID}.metainfo.xml @ONLY)

# The application icon: the vector logo, and PNG renderings of it for desktops that want pixels.
# The small sizes come from the plainer drawing, whose strokes stay legible at a few pixels.
set(icon_svg ${CMAKE_SOURCE_DIR}/resources/logo_se_big.svg)
set(small_icon_svg ${CMAKE_SOURCE_DIR}/resources/logo_se.svg)
find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert REQUIRED)
set(icon_files)
foreach(size ${FENNIKIN_ICON_SIZES})
  set(png ${data_build_dir}/icons/hicolor/${size}x${size}/apps/${FENNIKIN_APP_ID}.png)
  set(drawing ${icon_svg})
  if(size LESS_EQUAL 32)
    set(drawing ${small_icon_svg})
  endif()
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data_build_dir}/icons/hicolor/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT_EXECUTABLE} --width=${size} --height=${size} --keep-aspect-ratio
            --output=${png} ${drawing}
    DEPENDS ${drawing}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_files ${png})
endforeach()
add_custom_target(fennikin_desktop_data ALL DEPENDS ${help_index} ${icon_files})

install(TARGETS fennikin fennikin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Beside bin as in the build tree: the command line finds it from its own place.
install(TARGETS fennikin-qtpe LIBRARY DESTINATION ${FENNIKIN_MODULE_DIR})
install(DIRECTORY ${FENNIKIN_LOCALE_BUILD_DIR} ${FENNIKIN_DATA_BUILD_DIR}/help
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fennikin)
install(FILES ${data_build_dir}/applications/${FENNIKIN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_build_dir}/metainfo/${FENNIKIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${FENNIKIN_APP_ID}.svg)
foreach(size ${FENNIKIN_ICON_SIZES})
  install(FILES ${data_build_dir}/icons/hicolor/${size}x${size}/apps/${FENNIKIN_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/man/fennikin-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/completion/fennikin-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The Debian package. Its library dependencies are computed from the programs (dpkg-shlibdeps);
# what Qt loads at run time as plugins is named here, since no program links it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fennikin)
set(CPACK_PACKAGE_VENDOR "Tarnwick Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "duplicate file finder for the desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Fennikin finds duplicate files in chosen folders, by the words of their names, by contents, \
as whole folders, by music tags or by picture likeness, and lets the user review the groups and \
trash, delete, link, move or copy the duplicates. A command-line scanner, fennikin-cli, runs the \
same scans without a window.")
set(CPACK_PACKAGE_CONTACT "Tarnwick Software <fennikin@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A package carries the programs without their debugging information, as Debian ships them.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FENNIKIN_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, qt6-translations-l10n")
include(CPack)
