#!/usr/bin/env bash
# The one version, project() in CMakeLists.txt, is the one that the latest
# entry of debian/changelog names, that --version prints and that the footer
# of each manual page built names.
#
#   version_test.sh SOURCE_DIR BUILD_DIR VERSION PROGRAM
set -euo pipefail
source_dir=$1
build=$2
version=$3
program=$4

failed=0
fail() {
  echo "$*" >&2
  failed=1
}

# "textan (1.1.0) unstable; urgency=medium"
changelog=$(sed -n '1s/^textan (\([^)]*\)) .*/\1/p' "$source_dir/debian/changelog")
[[ $changelog == "$version" ]] ||
  fail "debian/changelog's latest entry is ${changelog:-not one of textan} and the project is $version: add an entry for $version to debian/changelog (dch -v $version)"
[[ $("$program" --version | head -n 1) == "textan $version" ]] || fail "--version: $("$program" --version)"
for page in "$build"/man/man1/textan.1 "$build"/man/*/man1/textan.1; do
  [[ -e $page ]] || continue
  footer=$(grep -m 1 '^\.TH ' "$page")
  [[ $footer == *" \"textan $version\" "* ]] || fail "${page#"$build"/}: the footer does not name textan $version: $footer"
done
exit $failed
