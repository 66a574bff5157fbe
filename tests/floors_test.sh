#!/usr/bin/env bash
# The program's folders are floors, and a file includes only from its own
# folder or from a floor below it:
#
#   7  main.cc
#   6  console/ (the menu program)   cli/ (the command line)
#   5  formats/ (every form the results are written in)
#   4  segmentation/ (words as a reader sees them)
#   3  dictionary/
#   2  text_stats/
#   1  io/ (text sources, writers, saved files)   language/ (the user's language)
#   0  host/ (the operating system)
#
# Two folders on one floor know nothing of each other. Tests, fuzz targets and
# benchmarks stand outside the floors and may include anything.
set -uo pipefail
root=${1:?usage: floors_test.sh SOURCE_DIR}
cd "$root" || exit 1

declare -A floor=([host]=0 [io]=1 [language]=1 [text_stats]=2 [dictionary]=3 [segmentation]=4 [formats]=5 [console]=6 [cli]=6 [main]=7)

folder_of() {
  case $1 in
    */*) echo "${1%%/*}" ;;
    *) echo main ;;
  esac
}

status=0
files=$(ls main.cc 2>/dev/null; for f in "${!floor[@]}"; do [[ -d $f ]] && find "$f" -name '*.h' -o -name '*.cc' | grep -v '_test\.cc$'; done)
for file in $files; do
  own=$(folder_of "$file")
  while IFS= read -r included; do
    [[ -n $included ]] || continue
    other=$(folder_of "$included")
    if [[ -z ${floor[$other]+set} ]]; then
      echo "$file includes $included, from a folder that is on no floor" >&2
      status=1
    elif [[ $other != "$own" ]] && ((floor[$other] >= floor[$own])); then
      echo "$file (floor ${floor[$own]}) includes $included (floor ${floor[$other]}): calls go down" >&2
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done
((status == 0)) && echo "every include goes down"
exit $status
