# The console in the user's language: language/ chooses it through gettext,
# where the C library or libintl has gettext, and po/ holds the catalogues.
# Each po/<language>.po is compiled by msgfmt into
# <build>/locale/<language>/LC_MESSAGES/textan.mo, where the program built
# beside it finds it (so make run speaks the language without installing),
# and cmake/install.cmake installs it under share/locale. Without gettext,
# as in the Windows build, and without msgfmt, the program shows its own
# texts, in Latin letters, in every locale.
include(GNUInstallDirs)

set(TEXTAN_LANGUAGES bg)

add_library(textan_language STATIC language/language.cc)
target_include_directories(textan_language PUBLIC ${PROJECT_SOURCE_DIR})

if(NOT WIN32 AND NOT "gettext" IN_LIST TEXTAN_PRETEND_MISSING)
  find_package(Intl)
endif()
set(TEXTAN_CATALOGUES "")
if(Intl_FOUND)
  target_compile_definitions(textan_language PRIVATE TEXTAN_GETTEXT=1
    TEXTAN_LOCALEDIR="${CMAKE_INSTALL_FULL_LOCALEDIR}")
  target_link_libraries(textan_language PRIVATE Intl::Intl)
  find_program(TEXTAN_MSGFMT msgfmt)
  if(TEXTAN_MSGFMT)
    foreach(language IN LISTS TEXTAN_LANGUAGES)
      set(directory ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES)
      add_custom_command(
        OUTPUT ${directory}/textan.mo
        COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
        COMMAND ${TEXTAN_MSGFMT} --check -o ${directory}/textan.mo ${PROJECT_SOURCE_DIR}/po/${language}.po
        DEPENDS ${PROJECT_SOURCE_DIR}/po/${language}.po
        COMMENT "Compiling the catalogue po/${language}.po"
        VERBATIM)
      list(APPEND TEXTAN_CATALOGUES ${directory}/textan.mo)
    endforeach()
    add_custom_target(textan_catalogues ALL DEPENDS ${TEXTAN_CATALOGUES})
  else()
    message(NOTICE "msgfmt is missing (Debian package gettext): textan is built without its "
      "catalogues and shows its texts in Latin letters in every locale.")
    list(APPEND TEXTAN_LEFT_OUT "the Bulgarian catalogue (Debian package gettext)")
  endif()
elseif(NOT WIN32)
  list(APPEND TEXTAN_LEFT_OUT "the Bulgarian catalogue (Debian package gettext)")
endif()

# make pot, or cmake --build DIR --target pot: po/textan.pot written afresh
# from the texts the sources mark for translation.
find_program(TEXTAN_XGETTEXT xgettext)
if(TEXTAN_XGETTEXT)
  add_custom_target(pot
    COMMAND bash ${PROJECT_SOURCE_DIR}/po/make-pot.sh ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/po/textan.pot
    COMMENT "Writing po/textan.pot"
    VERBATIM)
endif()
