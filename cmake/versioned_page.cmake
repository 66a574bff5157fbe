# cmake -DSOURCE=PAGE -DOUTPUT=FILE -DVERSION=V -P versioned_page.cmake
# Copies a manual page, its footer's source field (the fourth of .TH, "textan")
# naming the version: "textan 1.1.0".
file(READ "${SOURCE}" page)
string(REGEX REPLACE "(\n\\.TH [^ \n]+ [^ \n]+ [^ \n]+ )textan( |\n)" "\\1\"textan ${VERSION}\"\\2" versioned "${page}")
if(versioned STREQUAL page)
  message(FATAL_ERROR "${SOURCE}: no .TH line whose fourth field is textan")
endif()
file(WRITE "${OUTPUT}" "${versioned}")
