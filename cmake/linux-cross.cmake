# Cross-compiling for another Linux architecture with Debian's cross
# compilers (g++-<triplet>, the C library in /usr/<triplet>), the programs run
# through qemu-user: the tests, ctest with them, and the program the
# end-to-end tests start. The presets i686, armhf and arm64 set
# TEXTAN_CROSS_TRIPLET and TEXTAN_CROSS_QEMU.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT TEXTAN_CROSS_TRIPLET OR NOT TEXTAN_CROSS_QEMU)
  message(FATAL_ERROR "name the target: -DTEXTAN_CROSS_TRIPLET=arm-linux-gnueabihf -DTEXTAN_CROSS_QEMU=qemu-arm")
endif()
# The checks of compilers and features build projects of their own, which read
# this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TEXTAN_CROSS_TRIPLET TEXTAN_CROSS_QEMU)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${TEXTAN_CROSS_TRIPLET}")

find_program(TEXTAN_CROSS_CXX ${TEXTAN_CROSS_TRIPLET}-g++)
if(NOT TEXTAN_CROSS_CXX)
  message(FATAL_ERROR "${TEXTAN_CROSS_TRIPLET}-g++ is missing: install the Debian package "
    "g++-${TEXTAN_CROSS_TRIPLET} (tools/install-packages cross installs it with qemu-user)")
endif()
set(CMAKE_C_COMPILER ${TEXTAN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TEXTAN_CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH /usr/${TEXTAN_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No binfmt handler is needed: qemu is named, with a root of its own, where
# it looks up every path before it looks on this machine. The root holds the
# target's libraries and an empty cache of them: the target's dynamic loader
# would otherwise read this machine's /etc/ld.so.cache, and an i686 program
# would get this machine's 32-bit C library (Debian's libc6-i386) beside the
# cross compiler's loader, which hangs it in its first fork.
find_program(TEXTAN_QEMU NAMES ${TEXTAN_CROSS_QEMU} ${TEXTAN_CROSS_QEMU}-static NO_CMAKE_FIND_ROOT_PATH)
if(TEXTAN_QEMU)
  set(textan_qemu_root ${CMAKE_BINARY_DIR}/qemu-root)
  file(MAKE_DIRECTORY ${textan_qemu_root}/etc)
  file(TOUCH ${textan_qemu_root}/etc/ld.so.cache)
  file(CREATE_LINK /usr/${TEXTAN_CROSS_TRIPLET}/lib ${textan_qemu_root}/lib SYMBOLIC)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TEXTAN_QEMU} -L ${textan_qemu_root})
else()
  message(WARNING "${TEXTAN_CROSS_QEMU} is missing (Debian package qemu-user): the program and its tests "
    "build, but cannot run here")
endif()
