# What make install (cmake --install) puts in place, and what the Debian
# package made by make package (CPack) holds: the program, and on Unix-like
# systems its manual pages, copyright file, changelog, catalogues and bash
# completion. The source package in debian/ installs the same files.
include(GNUInstallDirs)

install(TARGETS textan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The installed program is stripped as Debian strips its packages' programs
# (dh_strip): of its symbols, and of the .comment section that names the
# compiler, so make install and the package install the same file. The
# source package's build leaves it to dh_strip, which keeps the symbols for
# the debugging symbols package.
option(TEXTAN_INSTALL_STRIPPED "Strip the program as it is installed" ON)
if(TEXTAN_INSTALL_STRIPPED AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_STRIP)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/textan\" COMMAND_ERROR_IS_FATAL ANY)")
endif()

if(NOT UNIX)
  return()
endif()

# The manual page and the changelog are installed compressed, as Debian keeps
# them. gzip -n leaves the name and time out of the header, so that the same
# sources give the same package.
find_program(TEXTAN_GZIP gzip)
set(textan_docs ${CMAKE_CURRENT_BINARY_DIR}/docs)
function(textan_compressed source name result)
  if(NOT TEXTAN_GZIP)
    set(${result} ${source} PARENT_SCOPE)
    return()
  endif()
  add_custom_command(
    OUTPUT ${textan_docs}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${textan_docs}/${name}
    COMMAND ${TEXTAN_GZIP} -9nf ${textan_docs}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(${result} ${textan_docs}/${name}.gz PARENT_SCOPE)
endfunction()

include(${PROJECT_SOURCE_DIR}/cmake/manual.cmake)
textan_compressed(${textan_man_dir}/man1/textan.1 textan.1 textan_man_page)
install(FILES ${textan_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(textan_docs_built ${textan_man_page})
foreach(language IN LISTS TEXTAN_LANGUAGES)
  if(TEXTAN_PO4A_TRANSLATE)
    textan_compressed(${textan_man_dir}/${language}/man1/textan.1 ${language}/textan.1 page)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    list(APPEND textan_docs_built ${page})
  endif()
endforeach()
# The one changelog, Debian's.
textan_compressed(${PROJECT_SOURCE_DIR}/debian/changelog changelog textan_changelog)
list(APPEND textan_docs_built ${textan_changelog})
add_custom_target(textan_compressed_docs ALL DEPENDS ${textan_docs_built})

# The compiled catalogues (cmake/language.cmake), where gettext looks for them.
foreach(catalogue IN LISTS TEXTAN_CATALOGUES)
  cmake_path(GET catalogue PARENT_PATH messages)
  cmake_path(GET messages PARENT_PATH language)
  cmake_path(GET language FILENAME language)
  install(FILES ${catalogue} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
# The stop-word lists of --stop-words=bg and --stop-words=en.
foreach(list IN LISTS TEXTAN_STOP_WORD_LISTS)
  install(FILES ${PROJECT_SOURCE_DIR}/stop_words/${list}.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/textan/stop-words
    RENAME ${list})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${textan_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# lintian's overrides, with the reasons, in a package (installed under /usr),
# as dh_lintian installs them in the source package's.
install(CODE "if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
  file(INSTALL \"${PROJECT_SOURCE_DIR}/debian/textan.lintian-overrides\"
    DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/lintian/overrides\" RENAME textan)
endif()")
# Bash completion, where bash-completion looks under the prefix (its
# pkg-config file's completionsdir is <prefix>/share/bash-completion/completions).
install(FILES ${PROJECT_SOURCE_DIR}/completion/textan.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME textan)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

# The Debian package, textan_<version>_<architecture>.deb. The programs it
# needs are found by dpkg-shlibdeps (Debian package dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME textan)
set(CPACK_PACKAGE_VENDOR "The textan authors")
# The maintainer, the section, the priority and the description come from
# debian/control, where the source package (dpkg-buildpackage) takes them too.
file(READ ${PROJECT_SOURCE_DIR}/debian/control textan_control)
foreach(field Maintainer Section Priority)
  string(REGEX MATCH "\n${field}: ([^\n]+)" found "${textan_control}")
  set(textan_${field} "${CMAKE_MATCH_1}")
endforeach()
set(CPACK_PACKAGE_CONTACT "${textan_Maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION "${textan_Section}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "${textan_Priority}")
# The description: its first line is the synopsis, the lines below it (each
# begun with a blank) the long description, " ." an empty line.
string(REGEX MATCH "\nDescription: ([^\n]+)\n(( [^\n]*\n)+)" found "${textan_control}")
if(NOT found)
  message(FATAL_ERROR "debian/control has no Description with a long description")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n$" "" textan_long "${CMAKE_MATCH_2}")
string(REGEX REPLACE "(^|\n) " "\\1" textan_long "${textan_long}")
string(REGEX REPLACE "(^|\n)\\.(\n|$)" "\\1\\2" textan_long "${textan_long}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${textan_long}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Whatever the umask of the build, the package's directories and control
# files get the modes Debian expects.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
