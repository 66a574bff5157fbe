#!/usr/bin/env bash
# The Windows build, made with MinGW-w64 and tested under Wine: its unit tests,
# the end-to-end sessions with the same expected bytes as the Linux build, and
# the Windows console (Ctrl+Z then Enter) on a pseudo-terminal.
#
# Wine runs in a prefix of its own, made afresh and removed at the end; its
# drive D: follows each run's working directory (wine_here.sh), so the report
# really lands at d:\kur.c and names such as d:\book.txt really open.
#
# Environment, all optional:
#   TEXTAN_LINUX_BUILD    the Linux build tree whose test programs drive Wine (default: build)
#   TEXTAN_WINDOWS_BUILD  the Windows build tree (default: build-windows, the preset's)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
linux_build=$(realpath -m "${TEXTAN_LINUX_BUILD:-build}")
windows_build=$(realpath -m "${TEXTAN_WINDOWS_BUILD:-build-windows}")
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export TEXTAN_WINE=$wine

step() { echo "== $*"; }

for tool in "$wine" x86_64-w64-mingw32-g++-posix; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: install the Debian packages wine64 and g++-mingw-w64-x86-64" >&2
    exit 1
  fi
done

step "Windows build (preset windows) in $windows_build"
cmake --preset windows -B "$windows_build" >/dev/null
cmake --build "$windows_build" -j2

# One textan.exe that runs without MinGW's DLLs beside it.
if x86_64-w64-mingw32-objdump -p "$windows_build/textan.exe" | grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread)'; then
  echo "textan.exe needs MinGW DLLs: it must be linked statically" >&2
  exit 1
fi

step "Linux test programs in $linux_build"
# The generated Makefile, unlike CMakeCache.txt, is there only once configuring succeeded.
if [[ ! -f $linux_build/Makefile ]]; then
  cmake --preset default -B "$linux_build" --fresh >/dev/null
fi
cmake --build "$linux_build" -j2 --target e2e_tests wine_tests

scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan_wine_XXXXXX")
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all
# Wine reads the Linux command line's bytes in the locale's character set
# before the program gets them in UTF-16; the tests type UTF-8.
export LC_ALL=C.UTF-8
# No prompts for Wine's .NET and HTML engines: the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

step "Wine prefix in $WINEPREFIX"
# Its first start makes the prefix, which takes a while and says a lot. The
# server that wineboot started stays a few seconds after it, writing the
# registry out; it is waited for, so that the prefix is whole before a test
# uses it.
if ! timeout 300 "$wine" wineboot -i >"$scratch/wineboot.log" 2>&1; then
  cat "$scratch/wineboot.log" >&2
  exit 1
fi
timeout 120 "$wineserver" -w
# One server and one Wine session for the whole run, kept until cleanup ends
# them. Without them, the first Wine process of each test starts a server and
# the session's processes (services.exe, explorer.exe, ...), which inherit its
# standard output and error: a test that reads the program's output to its
# end then waits for them too, until the server shuts down a few seconds
# after the program; and a program started while it shuts down loses it
# ("wine client error") and ends without running at all. Here wineboot starts
# the session, with its output going to the log.
"$wineserver" -p
if ! timeout 300 "$wine" wineboot >>"$scratch/wineboot.log" 2>&1; then
  cat "$scratch/wineboot.log" >&2
  exit 1
fi
mkdir -p "$scratch/work"

step "Unit tests under Wine"
ctest --test-dir "$windows_build" --output-on-failure -j2 --timeout 120 --no-tests=error

# The tests split the command on spaces: its paths must hold none.
if [[ $root$windows_build =~ [[:space:]] ]]; then
  echo "paths with blanks cannot go into TEXTAN_E2E_COMMAND: $root, $windows_build" >&2
  exit 1
fi
export TEXTAN_E2E_COMMAND="$root/tests/windows/wine_here.sh $windows_build/textan.exe"
export TEXTAN_E2E_SCRATCH=$scratch/work

# One run at a time: drive D: moves with each run's working directory. The
# hostile sessions run the program hundreds of times on what the Linux build
# already proves for the shared code; under Wine they would only add chances
# of a Wine fault.
step "End-to-end sessions under Wine"
timeout 900 "$linux_build/tests/e2e/e2e_tests" --gtest_filter='-*Posix*:Hostile*'

step "Windows-only sessions and the console under Wine"
timeout 900 "$linux_build/tests/windows/wine_tests"
