# The tables of --letters and the lists of --stop-words, made into sources.
#
# The letter table (which code points are letters, and their simple
# lower-case mapping) is made at build time from the Unicode Character
# Database's UnicodeData.txt (Debian package unicode-data) by
# tools/make_letter_table.cc, a small program built first. Where the file
# is missing, or the build makes programs for another system (the Windows
# build), the copy kept in letters/letter_table_data.inc is compiled instead;
# a test holds that copy against a fresh one, and `make letter-table`
# refreshes it.
set(TEXTAN_UNICODE_DATA /usr/share/unicode/UnicodeData.txt CACHE FILEPATH
  "UnicodeData.txt of the Unicode Character Database, for the letter table of --letters")
set(TEXTAN_LETTER_TABLE ${PROJECT_SOURCE_DIR}/letters/letter_table_data.inc)
if(EXISTS ${TEXTAN_UNICODE_DATA} AND NOT CMAKE_CROSSCOMPILING)
  add_executable(make_letter_table ${PROJECT_SOURCE_DIR}/tools/make_letter_table.cc)
  set(TEXTAN_LETTER_TABLE ${CMAKE_BINARY_DIR}/generated/letter_table_data.inc)
  add_custom_command(
    OUTPUT ${TEXTAN_LETTER_TABLE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND make_letter_table ${TEXTAN_UNICODE_DATA} ${TEXTAN_LETTER_TABLE}
    DEPENDS make_letter_table ${TEXTAN_UNICODE_DATA}
    COMMENT "Making the letter table from ${TEXTAN_UNICODE_DATA}"
    VERBATIM)
  target_sources(textan_core PRIVATE ${TEXTAN_LETTER_TABLE})
  # The kept copy made afresh: make letter-table.
  add_custom_target(letter-table
    COMMAND ${CMAKE_COMMAND} -E copy ${TEXTAN_LETTER_TABLE} ${PROJECT_SOURCE_DIR}/letters/letter_table_data.inc
    DEPENDS ${TEXTAN_LETTER_TABLE}
    VERBATIM)
else()
  message(STATUS "${TEXTAN_UNICODE_DATA} is not used (Debian package unicode-data): "
    "--letters takes the letter table kept in letters/")
endif()
set_source_files_properties(${PROJECT_SOURCE_DIR}/letters/letter_table.cc PROPERTIES
  COMPILE_DEFINITIONS "TEXTAN_LETTER_TABLE=\"${TEXTAN_LETTER_TABLE}\""
  OBJECT_DEPENDS ${TEXTAN_LETTER_TABLE})

# The stop-word lists that come with textan, as strings in the program; they
# are installed too (cmake/install.cmake), for a user to read and copy.
set(TEXTAN_STOP_WORD_LISTS bg en)
set(stop_words_source "")
foreach(list IN LISTS TEXTAN_STOP_WORD_LISTS)
  set(file ${PROJECT_SOURCE_DIR}/stop_words/${list}.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} words)
  string(TOUPPER ${list} name)
  string(APPEND stop_words_source "constexpr char STOP_WORDS_${name}[] = R\"textan(${words})textan\";\n")
endforeach()
set(stop_words_lists ${CMAKE_BINARY_DIR}/generated/stop_words_lists.inc)
file(CONFIGURE OUTPUT ${stop_words_lists} CONTENT "${stop_words_source}" @ONLY)
set_source_files_properties(${PROJECT_SOURCE_DIR}/stop_words/stop_words.cc PROPERTIES
  COMPILE_DEFINITIONS "TEXTAN_STOP_WORD_LISTS=\"${stop_words_lists}\""
  OBJECT_DEPENDS ${stop_words_lists})
