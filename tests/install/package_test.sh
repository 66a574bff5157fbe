#!/usr/bin/env bash
# The Debian package that make package builds: its control fields, its file
# list with the Bulgarian catalogue, its changelog, lintian's verdict, and the
# program installed from it (dpkg -x into a scratch root) answering a piped
# session, in the C locale and in Bulgarian, stripped and built with Debian's
# hardening flags.
#
#   package_test.sh BUILD_DIR VERSION CPACK SOURCE_DIR HARDENED
#
# HARDENED is 0 for a build made without the hardening flags on purpose (the
# sanitizers' build): its package is checked for everything else.
set -euo pipefail
build=$1
version=$2
cpack=$3
source_dir=$4
hardened=${5:-1}
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/elf_checks.sh"

for tool in dpkg dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file; do
  if ! command -v $tool >/dev/null; then
    echo "$tool is missing (Debian packages dpkg-dev and file): skipped"
    exit 77
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan_package_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "$*" >&2
  failed=1
}

(cd "$build" && "$cpack" -B "$scratch/out" >"$scratch/cpack.log") || {
  cat "$scratch/cpack.log"
  exit 1
}
arch=$(dpkg --print-architecture)
deb=$scratch/out/textan_${version}_${arch}.deb
[[ -f $deb ]] || {
  echo "no $(basename "$deb") among: $(ls "$scratch/out")" >&2
  exit 1
}

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == textan ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == text ]] || fail "Section: $(field Section)"
[[ $(field Priority) == optional ]] || fail "Priority: $(field Priority)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Installed-Size) =~ ^[0-9]+$ ]] || fail "Installed-Size: $(field Installed-Size)"
# dpkg-shlibdeps found what the program is linked against.
depends=$(field Depends)
for library in libc6 libstdc++6 libgcc-s1; do
  [[ ", $depends" == *", $library (>= "* ]] || fail "Depends lacks $library: $depends"
done
# The description is debian/control's, the source package's.
description=$(field Description)
[[ $description == "$(sed -n '/^Description: /{s/^Description: //;p;:more;n;/^ /{p;b more};q}' "$source_dir/debian/control")" ]] ||
  fail "Description is not debian/control's: $description"
[[ $(wc -l <<<"$description") -gt 1 ]] || fail "no long description: $description"

# The files, with their owners and modes.
# The catalogue is there when msgfmt was there at build time.
catalogue= bulgarian_page=
if [[ -e $build/man/bg/man1/textan.1 ]]; then
  bulgarian_page="drwxr-xr-x root/root ./usr/share/man/bg/
drwxr-xr-x root/root ./usr/share/man/bg/man1/
-rw-r--r-- root/root ./usr/share/man/bg/man1/textan.1.gz
"
fi
if [[ -e $build/locale/bg/LC_MESSAGES/textan.mo ]]; then
  catalogue="drwxr-xr-x root/root ./usr/share/locale/
drwxr-xr-x root/root ./usr/share/locale/bg/
drwxr-xr-x root/root ./usr/share/locale/bg/LC_MESSAGES/
-rw-r--r-- root/root ./usr/share/locale/bg/LC_MESSAGES/textan.mo
"
fi
listing=$(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' | sort -k3)
expected="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/textan
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/bash-completion/
drwxr-xr-x root/root ./usr/share/bash-completion/completions/
-rw-r--r-- root/root ./usr/share/bash-completion/completions/textan
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/textan/
-rw-r--r-- root/root ./usr/share/doc/textan/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/textan/copyright
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/textan
${catalogue}drwxr-xr-x root/root ./usr/share/man/
${bulgarian_page}drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/textan.1.gz
drwxr-xr-x root/root ./usr/share/textan/
drwxr-xr-x root/root ./usr/share/textan/stop-words/
-rw-r--r-- root/root ./usr/share/textan/stop-words/bg
-rw-r--r-- root/root ./usr/share/textan/stop-words/en"
[[ $listing == "$expected" ]] || fail "files:
$listing"

# Installed from the package.
root=$scratch/root
dpkg -x "$deb" "$root"
program=$root/usr/bin/textan
check_session "$program" || failed=1
status=0
[[ -z $catalogue ]] || check_session_in_bulgarian "$program" "$build/locale" || status=$?
[[ $status -eq 0 || $status -eq 77 ]] || fail "the program installed from the package does not speak Bulgarian"
[[ $("$program" --version | head -n 1) == "textan $version" ]] || fail "--version: $("$program" --version)"
file "$program" | grep -q ', stripped' || fail "the program is not stripped: $(file "$program")"
gzip -dc "$root/usr/share/doc/textan/changelog.gz" >"$scratch/changelog"
changelog_version=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
[[ $changelog_version == "$version" ]] ||
  fail "the changelog's latest entry is $changelog_version, the package $version: add an entry to debian/changelog"
if command -v groff >/dev/null; then
  warnings=$(gzip -dc "$root/usr/share/man/man1/textan.1.gz" | groff -man -ww -z 2>&1)
  [[ -z $warnings ]] || fail "the packaged manual page: $warnings"
fi

# Built with Debian's flags, stripped as Debian strips.
check_installed_elf "$program" || failed=1
if [[ $hardened == 1 ]]; then
  check_hardening "$program" || failed=1
else
  echo "this build is made without the hardening flags (TEXTAN_HARDENING=OFF): they are not checked"
fi

# Debian's own checks, down to the pedantic and the informational tags. The
# false positives are overridden in the package, each with its reason
# (debian/textan.lintian-overrides); any other tag fails, but for the
# hardening tags of a build made without the flags on purpose. The override
# of hardening-no-fortify-functions stands only while the program does call
# a fortified function.
# (The symbols are read whole first: grep -q stopping early would end
# readelf by SIGPIPE, which pipefail takes for a failure.)
symbols=$(readelf --dyn-syms --wide "$program")
if [[ $hardened == 1 ]] && ! grep -qE ' __[a-z_]+_chk(@|$)' <<<"$symbols"; then
  fail "the program calls no fortified function: drop the override of hardening-no-fortify-functions"
fi
if command -v lintian >/dev/null; then
  lintian --pedantic -I -E --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err" || true
  cat "$scratch/lintian.log"
  grep -v 'running with root privileges is not recommended' "$scratch/lintian.err" || true
  while read -r kind package tag rest; do
    [[ $tag == hardening-* && $hardened != 1 ]] && continue
    fail "lintian: $kind $package $tag $rest"
  done < <(grep -E '^[EWIPX]: ' "$scratch/lintian.log")
else
  echo "lintian is missing (Debian package lintian): not run"
fi
exit $failed
