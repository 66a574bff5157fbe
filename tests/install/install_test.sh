#!/usr/bin/env bash
# The rules behind make install, cmake --install, into a scratch root: the
# program, its manual page, copyright, changelog and Bulgarian catalogue land
# under the prefix, the installed program is stripped and answers a piped
# session, in Bulgarian too, and tools/uninstall (make uninstall) removes
# exactly what was installed.
#
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source=$2
version=$3
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/elf_checks.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan_install_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
mkdir "$root"

fail() {
  echo "$*" >&2
  exit 1
}
files_in() { (cd "$1" && find . ! -type d | sort); }

DESTDIR=$root cmake --install "$build" --prefix /usr/local >/dev/null
# The catalogue is there when msgfmt was there at build time, the Bulgarian
# manual page when po4a was.
catalogue= bulgarian_page=
[[ -e $build/locale/bg/LC_MESSAGES/textan.mo ]] && catalogue=$'\n./usr/local/share/locale/bg/LC_MESSAGES/textan.mo'
[[ -e $build/man/bg/man1/textan.1 ]] && bulgarian_page=$'\n./usr/local/share/man/bg/man1/textan.1.gz'
expected="./usr/local/bin/textan
./usr/local/share/bash-completion/completions/textan
./usr/local/share/doc/textan/changelog.gz
./usr/local/share/doc/textan/copyright${catalogue}${bulgarian_page}
./usr/local/share/man/man1/textan.1.gz
./usr/local/share/textan/stop-words/bg
./usr/local/share/textan/stop-words/en"
[[ $(files_in "$root") == "$expected" ]] || fail "installed: $(files_in "$root")"

program=$root/usr/local/bin/textan
[[ -x $program ]] || fail "$program is not executable"
check_session "$program"
check_installed_elf "$program" || fail "the installed program is not stripped as Debian strips"
# Installed under any prefix, the program finds its catalogue beside it.
if [[ -n $catalogue ]]; then
  cmp "$root/usr/local/share/locale/bg/LC_MESSAGES/textan.mo" "$build/locale/bg/LC_MESSAGES/textan.mo" ||
    fail "the installed catalogue is not the one built"
  status=0
  check_session_in_bulgarian "$program" "$build/locale" || status=$?
  [[ $status -eq 0 || $status -eq 77 ]] || fail "the installed program does not speak Bulgarian"
fi
[[ $("$program" --version | head -n 1) == "textan $version" ]] || fail "--version: $("$program" --version)"
status=0
"$program" --help >/dev/full || status=$?
[[ $status -eq 1 ]] || fail "--help into a full disk: exit status $status, not 1"
cmp <(gzip -dc "$root/usr/local/share/man/man1/textan.1.gz") "$build/man/man1/textan.1" ||
  fail "the installed manual page is not the one built from textan.1"
cmp <(gzip -dc "$root/usr/local/share/doc/textan/changelog.gz") "$source/debian/changelog" ||
  fail "the installed changelog is not debian/changelog"

# Files that were there before stay, with their directories; textan's own go.
mkdir -p "$root/usr/local/share/doc/other"
touch "$root/usr/local/bin/other" "$root/usr/local/share/doc/other/README"
DESTDIR=$root bash "$source/tools/uninstall" /usr/local >/dev/null
[[ $(files_in "$root") == $'./usr/local/bin/other\n./usr/local/share/doc/other/README' ]] ||
  fail "after uninstalling beside other files: $(files_in "$root")"
[[ ! -e $root/usr/local/share/doc/textan && ! -e $root/usr/local/share/man ]] ||
  fail "directories left: $(cd "$root" && find . -type d -empty)"

# Alone in a staging root, the install leaves it empty.
rm -rf "$root" && mkdir "$root"
DESTDIR=$root cmake --install "$build" --prefix /opt/textan >/dev/null
[[ -x $root/opt/textan/bin/textan ]] || fail "nothing installed under the prefix /opt/textan"
DESTDIR=$root bash "$source/tools/uninstall" /opt/textan >/dev/null
[[ -z $(ls -A "$root") ]] || fail "left after uninstalling: $(cd "$root" && find .)"
