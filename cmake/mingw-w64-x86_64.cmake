# Cross-compiling for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The compilers of the POSIX thread model: GoogleTest needs std::mutex, which
# the win32 thread model's library lacks. The program itself has no threads.
set(TEXTAN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TEXTAN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TEXTAN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TEXTAN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TEXTAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs no MinGW DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The programs are run on Linux through Wine: the tests, and ctest with them.
find_program(TEXTAN_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TEXTAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TEXTAN_WINE})
endif()
