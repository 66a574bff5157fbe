# What make install (cmake --install) puts in place, and what the Debian
# package made by make package (CPack) holds: the program, and on Unix-like
# systems its manual page, copyright file, changelog and catalogues.
include(GNUInstallDirs)

install(TARGETS textan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The installed program is stripped as Debian strips its packages' programs
# (dh_strip): of its symbols, and of the .comment section that names the
# compiler, so make install and the package install the same file.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_STRIP)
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

textan_compressed(${PROJECT_SOURCE_DIR}/textan.1 textan.1 textan_man_page)
textan_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog changelog textan_changelog)
add_custom_target(textan_compressed_docs ALL DEPENDS ${textan_man_page} ${textan_changelog})

install(FILES ${textan_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The compiled catalogues (cmake/language.cmake), where gettext looks for them.
foreach(catalogue IN LISTS TEXTAN_CATALOGUES)
  cmake_path(GET catalogue PARENT_PATH messages)
  cmake_path(GET messages PARENT_PATH language)
  cmake_path(GET language FILENAME language)
  install(FILES ${catalogue} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${textan_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

# The Debian package, textan_<version>_<architecture>.deb. The programs it
# needs are found by dpkg-shlibdeps (Debian package dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME textan)
set(CPACK_PACKAGE_VENDOR "The textan authors")
set(CPACK_PACKAGE_CONTACT "Seed ff3241bf maintainers <maintainers@users.noreply.c-seed-ff3241bf.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis is the project's DESCRIPTION; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "textan is an interactive console program. From a numbered menu, in
Bulgarian (in Cyrillic under a Bulgarian locale, written in Latin letters
in every other), it counts how often each byte value of a text occurs,
counts its words and sentences, and builds a dictionary of its words with
their counts, sorted alphabetically or by count and saved to a file. The
text is typed at the keyboard or read from a file.")
# Whatever the umask of the build, the package's directories and control
# files get the modes Debian expects.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
