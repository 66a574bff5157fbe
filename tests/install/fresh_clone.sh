#!/usr/bin/env bash
# A newcomer's first steps, in a scratch copy of this working tree (its
# tracked files and its new ones; nothing that git ignores, so no build) in
# a directory of mode 0700 whose path holds blanks:
#
#  1. without cmake, or without a compiler, make run names the Debian package
#     to install (or, for a compiler it does not know, none), in one line, and
#     stops;
#  2. a configure step that failed (the tests asked for while GoogleTest
#     cannot be found) is not taken for one that succeeded: the next make run
#     configures again, and builds;
#  3. make run, with GoogleTest still not to be found, and ICU, gettext and
#     po4a taken as missing (TEXTAN_PRETEND_MISSING), builds the program
#     alone and starts it: a line says what the build left out and which
#     package gives it back, then a piped 9 gets the menu and the farewell;
#     the next make run, with them all found, configures the build again and
#     shows them in Cyrillic under a Bulgarian locale, from the catalogue in
#     the build;
#  4. make install DESTDIR=..., and the installed program answers a piped
#     session; make uninstall leaves that root empty;
#  5. make package builds textan_<version>_<arch>.deb, with --unicode, the
#     catalogue, the Bulgarian manual page and the completion;
#  6. make test, with the packages it needs already installed;
#  7. make clean leaves the copy as it was, and make uninstall then builds
#     nothing.
#
#   fresh_clone.sh                the steps as the user who runs it
#   fresh_clone.sh --user NAME    as root: the steps as the user NAME, who
#                                 owns the scratch directory
#
# It compiles the program three times, alone without ICU and gettext, alone
# with them and once with every test, which takes several minutes on two
# cores, so it is a step of .ci/run rather than
# a test of make test.
set -euo pipefail

if [[ ${1:-} != --in-clone ]]; then
  user=
  if [[ ${1:-} == --user ]]; then
    user=${2:?usage: fresh_clone.sh [--user NAME]}
  fi
  # mktemp makes it with mode 0700.
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan fresh clone XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  clone="$scratch/my textan"
  mkdir "$clone"
  cd "$(dirname "$0")/../.."
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
    [[ -e $file ]] && printf '%s\0' "$file"
  done | tar --null -T - -cf - | tar -xf - -C "$clone"
  if [[ -n $user ]]; then
    chown -R "$user:" "$scratch"
    runuser -u "$user" -- env HOME="$scratch" bash "$clone/tests/install/fresh_clone.sh" --in-clone
  else
    bash "$clone/tests/install/fresh_clone.sh" --in-clone
  fi
  exit 0
fi

# In the copy, as the user who tries it; the scratch directory is its parent.
cd "$(dirname "$0")/../.."
scratch=$(dirname "$PWD")
source tests/install/session.sh
echo "== In $PWD, as $(id -un), mode $(stat -c %a "$scratch") above"
listing() { find . | sort; }
before=$(listing)
make=$(command -v make)
version=$(sed -n 's/^project(textan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

step() { echo "== $*"; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

step "Without cmake, or without a compiler"
status=0
env PATH=/nonexistent "$make" -s run >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
[[ $status -ne 0 ]] || fail "make run without cmake succeeded"
grep -qx 'textan: cmake is missing: install the Debian package cmake' "$scratch/err" || fail "$(cat "$scratch/err")"
# Each compiler named by CXX, and the package that has it (none where that
# is not known).
while read -r compiler package; do
  status=0
  env CXX="$compiler" "$make" -s run >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
  [[ $status -ne 0 ]] || fail "make run without $compiler succeeded"
  expected="textan: the C++ compiler $compiler is missing: install the Debian package $package"
  [[ -n $package ]] || expected="textan: the C++ compiler $compiler is missing: install it, or name another in CXX"
  grep -qxF "$expected" "$scratch/err" || fail "CXX=$compiler: $(cat "$scratch/err")"
done <<'COMPILERS'
/nonexistent/c++ g++
/nonexistent/g++ g++
g++-99 g++-99
/nonexistent/clang++ clang
clang++-99 clang-99
/nonexistent/icpx
COMPILERS

step "A configure step that fails"
hidden_gtest=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
status=0
"$make" -s run CMAKE_FLAGS="-DTEXTAN_TESTS=ON $hidden_gtest" >"$scratch/out" 2>&1 </dev/null || status=$?
[[ $status -ne 0 ]] || fail "configuring the tests without GoogleTest succeeded"
grep -q 'GoogleTest is missing' "$scratch/out" || fail "$(cat "$scratch/out")"
[[ -f build-release/CMakeCache.txt && ! -f build-release/configured ]] ||
  fail "the failed configure left $(ls build-release)"

step "make run as on a fresh machine: GoogleTest, ICU, gettext and po4a not to be found (timed)"
start=$(date +%s)
printf '9\n' | LC_ALL=C TEXTAN_PRETEND_MISSING="ICU;gettext;po4a" "$make" -s run CMAKE_FLAGS="$hidden_gtest" \
  >"$scratch/out" 2>&1 || fail "$(cat "$scratch/out")"
echo "make run took $(($(date +%s) - start)) s"
# What the build left out, in one line just above the menu.
left_out="textan is built without the Bulgarian catalogue (Debian package gettext), --unicode (Debian package libicu-dev) and the Bulgarian manual page (Debian package po4a): the next make builds them in once they are installed"
[[ $(cat "$scratch/out"; printf x) == *"${left_out}"$'\n'"${main_menu}${farewell}x" ]] ||
  fail "no line of what was left out, then the menu and farewell: $(cat "$scratch/out")"
status=0
./build-release/textan --unicode -w README.md >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "a build without ICU took --unicode: status $status"
grep -q '^TEXTAN_TESTS:BOOL=OFF$' build-release/CMakeCache.txt || fail "the tests were configured"
if grep -v '^CMAKE_DISABLE_FIND_PACKAGE_GTest' build-release/CMakeCache.txt | grep -qi gtest; then
  fail "make run looked for GoogleTest"
fi

# The next make configures build-release again and finds them all.
step "make run under a Bulgarian locale, without installing"
if command -v localedef >/dev/null && command -v gettext >/dev/null && [[ -e /usr/share/i18n/locales/bg_BG ]]; then
  mkdir "$scratch/locales"
  localedef -c -i bg_BG -f UTF-8 "$scratch/locales/bg_BG.UTF-8" >/dev/null 2>&1 || true
  bulgarian=(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LOCPATH="$scratch/locales" LANG=bg_BG.UTF-8)
  translation=("${bulgarian[@]}" TEXTDOMAINDIR="$PWD/build-release/locale" gettext -d textan --)
  printf '9\n' | "${bulgarian[@]}" "$make" -s run >"$scratch/out" 2>&1 || fail "$(cat "$scratch/out")"
  expected=$("${translation[@]}" "$main_menu" && "${translation[@]}" "$farewell")
  [[ $expected == *Изберете:* ]] || fail "no Bulgarian catalogue in build-release/locale"
  [[ $(cat "$scratch/out") == *"${expected%$'\n'}" ]] || fail "make run under bg_BG.UTF-8: $(cat "$scratch/out")"
else
  echo "localedef, gettext(1) or the locale sources are missing (Debian packages locales, gettext): not tried"
fi

step "make install and make uninstall"
"$make" -s install DESTDIR=../root >/dev/null
check_session "$scratch/root/usr/local/bin/textan" || fail "the installed program"
[[ -f $scratch/root/usr/local/share/man/man1/textan.1.gz ]] || fail "no manual page installed"
"$make" -s uninstall DESTDIR=../root >/dev/null
[[ -z $(ls -A "$scratch/root") ]] || fail "left after make uninstall: $(cd "$scratch/root" && find .)"

step "make package"
"$make" -s package >"$scratch/out" 2>&1 || fail "$(cat "$scratch/out")"
deb=build-release/textan_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb: $(cat "$scratch/out")"
# Everything the first make run left out, now that it is found.
[[ ! -s build-release/left-out ]] || fail "the package's build left out: $(cat build-release/left-out)"
dpkg -x "$deb" "$scratch/package"
[[ $("$scratch/package/usr/bin/textan" --unicode -w README.md) == *" README.md" ]] || fail "the package has no --unicode"
for file in share/locale/bg/LC_MESSAGES/textan.mo share/man/bg/man1/textan.1.gz share/bash-completion/completions/textan; do
  [[ -f $scratch/package/usr/$file ]] || fail "the package has no $file"
done
rm -rf "$scratch/package"

step "make test (timed)"
start=$(date +%s)
"$make" -s test >"$scratch/out" 2>&1 </dev/null || fail "$(tail -n 60 "$scratch/out")"
echo "make test took $(($(date +%s) - start)) s"

step "make clean, then make uninstall"
"$make" -s clean
[[ $(listing) == "$before" ]] || fail "make clean left: $(diff <(echo "$before") <(listing) || true)"
"$make" -s uninstall DESTDIR=../root >/dev/null
[[ $(listing) == "$before" ]] || fail "make uninstall built: $(diff <(echo "$before") <(listing) || true)"
echo "== All passed"
