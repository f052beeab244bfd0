# The translation catalogues: the English templates of the four domains, extracted from the sources
# at every build that changes them, and each language's .po sources compiled to the GNU layout
# LANG/LC_MESSAGES/DOMAIN.mo. The compiled catalogues land in the build tree where the installed
# ones go (share/fennikin/locale beside bin/), so the program finds them the same way in both.
find_program(XGETTEXT_EXECUTABLE xgettext REQUIRED)
find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)
find_program(MSGMERGE_EXECUTABLE msgmerge REQUIRED)
find_program(MSGATTRIB_EXECUTABLE msgattrib REQUIRED)

set(FENNIKIN_DOMAINS core columns ui qtlib)
set(FENNIKIN_TEMPLATE_DIR ${CMAKE_BINARY_DIR}/po)
set(FENNIKIN_LOCALE_BUILD_DIR ${FENNIKIN_DATA_BUILD_DIR}/locale)

file(GLOB_RECURSE translated_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/core/*.cpp ${CMAKE_SOURCE_DIR}/core/*.h
     ${CMAKE_SOURCE_DIR}/cli/*.cpp ${CMAKE_SOURCE_DIR}/cli/*.h
     ${CMAKE_SOURCE_DIR}/qt/*.cpp ${CMAKE_SOURCE_DIR}/qt/*.h
     ${CMAKE_SOURCE_DIR}/qtlib/*.cpp ${CMAKE_SOURCE_DIR}/qtlib/*.h
     ${CMAKE_SOURCE_DIR}/tscommon/*.cpp ${CMAKE_SOURCE_DIR}/tscommon/*.h)
set(templates)
foreach(domain ${FENNIKIN_DOMAINS})
  list(APPEND templates ${FENNIKIN_TEMPLATE_DIR}/${domain}.pot)
endforeach()
add_custom_command(
  OUTPUT ${templates}
  COMMAND bash ${CMAKE_SOURCE_DIR}/po/extract-templates.sh ${CMAKE_SOURCE_DIR} ${FENNIKIN_TEMPLATE_DIR}
  DEPENDS ${translated_sources} ${CMAKE_SOURCE_DIR}/po/extract-templates.sh
  COMMENT "Extracting the translation templates"
  VERBATIM)

file(GLOB languages LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/po ${CMAKE_SOURCE_DIR}/po/*)
list(FILTER languages EXCLUDE REGEX "\\.")
set(FENNIKIN_LANGUAGES)
set(catalogues)
foreach(lang ${languages})
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/po/${lang})
    continue()
  endif()
  list(APPEND FENNIKIN_LANGUAGES ${lang})
  foreach(domain ${FENNIKIN_DOMAINS})
    set(po ${CMAKE_SOURCE_DIR}/po/${lang}/${domain}.po)
    set(mo ${FENNIKIN_LOCALE_BUILD_DIR}/${lang}/LC_MESSAGES/${domain}.mo)
    # --check refuses a translation whose placeholders differ from the English text's.
    add_custom_command(
      OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${FENNIKIN_LOCALE_BUILD_DIR}/${lang}/LC_MESSAGES
      COMMAND ${MSGFMT_EXECUTABLE} --check --output-file=${mo} ${po}
      DEPENDS ${po}
      COMMENT "Compiling the ${lang} ${domain} catalogue"
      VERBATIM)
    list(APPEND catalogues ${mo})
  endforeach()
endforeach()
add_custom_target(fennikin_catalogues ALL DEPENDS ${templates} ${catalogues})

# Brings every language's .po sources up to date with the templates: new texts come in
# untranslated, texts the code no longer has go.
set(merge_commands)
foreach(lang ${FENNIKIN_LANGUAGES})
  foreach(domain ${FENNIKIN_DOMAINS})
    set(po ${CMAKE_SOURCE_DIR}/po/${lang}/${domain}.po)
    list(APPEND merge_commands
         COMMAND ${MSGMERGE_EXECUTABLE} --quiet --update --backup=none --no-fuzzy-matching ${po}
                 ${FENNIKIN_TEMPLATE_DIR}/${domain}.pot
         COMMAND ${MSGATTRIB_EXECUTABLE} --no-obsolete --output-file=${po} ${po})
  endforeach()
endforeach()
add_custom_target(fennikin-update-po ${merge_commands} DEPENDS ${templates}
                  COMMENT "Merging the templates into the translations" VERBATIM)
