#!/usr/bin/env bash
# Writes the catalogue template: every text of the program's sources marked
# for translation, with N_("...") or translated("..."), collected by xgettext.
# Every source file counts but the tests, the benchmark and the fuzz targets.
#
#   po/make-pot.sh SOURCE_DIR OUTPUT
set -euo pipefail
source=$(realpath "$1")
output=$(realpath -m "$2")
cd "$source"
version=$(sed -n 's/^project(textan VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
mapfile -t files < <(find . \( -path ./.git -o -path ./tests -o -path ./bench -o -path ./fuzz -o -path './build*' \) \
  -prune -o \( -name '*.cc' -o -name '*.h' \) ! -name '*_test.cc' -print | sed 's|^\./||' | LC_ALL=C sort)
xgettext --language=C++ --from-code=UTF-8 --keyword=N_ --keyword=translated \
  --add-comments=TRANSLATORS: --add-location=file \
  --package-name=textan --package-version="$version" \
  --copyright-holder="the textan developers" \
  --msgid-bugs-address="maintainers@users.noreply.c-seed-ff3241bf.example" \
  --output="$output" "${files[@]}"
