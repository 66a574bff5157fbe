# The flags Debian builds its own packages with, as dpkg-buildflags gives them
# on Debian 12 with DEB_BUILD_MAINT_OPTIONS=hardening=+all: buffer overflow
# checks in the C library's functions (fortify), a stack protector, and
# read-only relocations bound at start-up. Position-independent code is the
# compiler's default there already. dpkg-buildflags' -g -O2 are left out: the
# build type chooses the optimisation, and the installed program is stripped
# anyway. Fortify needs the optimiser, so a Debug build goes without it.
#
# TEXTAN_HARDENING is on by default on Linux with g++ or clang; the presets
# of the sanitizers, the fuzzers and the benchmark turn it off.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(textan_hardening_default ON)
else()
  set(textan_hardening_default OFF)
endif()
option(TEXTAN_HARDENING "Build with Debian's hardening flags (Linux, g++ or clang)" ${textan_hardening_default})

if(TEXTAN_HARDENING)
  add_compile_options(-Wdate-time "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
