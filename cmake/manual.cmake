# The manual pages as they are installed: textan.1, its footer naming the
# version, in <build>/man/man1/textan.1, and its Bulgarian translation in
# <build>/man/bg/man1/textan.1. The translation is made by po4a (Debian
# package po4a) from textan.1 and the catalogue po/man/bg.po; a paragraph the
# catalogue does not translate yet stays in English, and po4a refuses the
# page only when less than TEXTAN_MAN_TRANSLATED percent of it is translated.
# make man-po brings the catalogue up to date with textan.1.
set(TEXTAN_MAN_TRANSLATED 70)
set(textan_man_dir ${CMAKE_BINARY_DIR}/man)
# The pages are built as the compressed ones (cmake/install.cmake) need them.
set(TEXTAN_MAN_PAGES ${textan_man_dir}/man1/textan.1)
add_custom_command(
  OUTPUT ${textan_man_dir}/man1/textan.1
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/textan.1 -DOUTPUT=${textan_man_dir}/man1/textan.1
    -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/versioned_page.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/textan.1 ${PROJECT_SOURCE_DIR}/cmake/versioned_page.cmake
  COMMENT "Writing the manual page man/man1/textan.1"
  VERBATIM)

if(NOT "po4a" IN_LIST TEXTAN_PRETEND_MISSING)
  find_program(TEXTAN_PO4A_TRANSLATE po4a-translate)
  find_program(TEXTAN_PO4A_UPDATEPO po4a-updatepo)
endif()
if(TEXTAN_PO4A_TRANSLATE)
  foreach(language IN LISTS TEXTAN_LANGUAGES)
    set(page ${textan_man_dir}/${language}/man1/textan.1)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${textan_man_dir}/${language}/man1
      # po4a hands the catalogue's path to msgfmt unquoted, so it is given
      # relative to the source tree, whose path may hold blanks.
      COMMAND ${TEXTAN_PO4A_TRANSLATE} -f man -M UTF-8 -L UTF-8 -k ${TEXTAN_MAN_TRANSLATED}
        -m textan.1 -p po/man/${language}.po -l ${page}.translated
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${page}.translated -DOUTPUT=${page}
        -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/versioned_page.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/textan.1 ${PROJECT_SOURCE_DIR}/po/man/${language}.po
        ${PROJECT_SOURCE_DIR}/cmake/versioned_page.cmake
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      COMMENT "Translating the manual page into man/${language}/man1/textan.1"
      VERBATIM)
    list(APPEND TEXTAN_MAN_PAGES ${page})
  endforeach()
else()
  message(NOTICE "po4a-translate is missing (Debian package po4a): textan is built without its "
    "Bulgarian manual page.")
  list(APPEND TEXTAN_LEFT_OUT "the Bulgarian manual page (Debian package po4a)")
endif()

# make man-po, or cmake --build DIR --target man-po: each po/man/<language>.po
# brought up to date with textan.1, its new paragraphs untranslated and
# changed ones marked fuzzy.
if(TEXTAN_PO4A_UPDATEPO)
  set(updates "")
  foreach(language IN LISTS TEXTAN_LANGUAGES)
    list(APPEND updates COMMAND ${TEXTAN_PO4A_UPDATEPO} -f man -M UTF-8 -m textan.1 -p po/man/${language}.po)
  endforeach()
  add_custom_target(man-po ${updates} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Updating po/man/ from textan.1" VERBATIM)
endif()
