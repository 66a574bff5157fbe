#!/usr/bin/env bash
# The manual page renders without a warning, through groff and through man as
# man-db runs it, and it names each line of the menus the program shows and
# each option of the command line's table (cli/option_table.cc), which its
# --help must list too.
#
#   man_page_test.sh PAGE PROGRAM OPTION_TABLE
set -euo pipefail
page=$1
program=$2
table=$3

if ! command -v groff >/dev/null; then
  echo "groff is missing (Debian package groff-base): skipped"
  exit 77
fi

failed=0
warnings=$(groff -man -ww -z "$page" 2>&1)
if [[ -n $warnings ]]; then
  echo "groff -man -ww warns:"
  echo "$warnings"
  failed=1
fi
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [[ -n $warnings ]]; then
    echo "man --warnings warns:"
    echo "$warnings"
    failed=1
  fi
fi

# must_name WHAT TEXT...: each TEXT is in the page's source, else WHAT and it are named.
must_name() {
  local what=$1 text
  shift
  for text in "$@"; do
    grep -qF -- "$text" "$page" || { echo "the manual page does not name the $what '$text'"; failed=1; }
  done
}

# The main menu and the choice of input, as the program shows them.
mapfile -t menu_lines < <(printf '1\n3\n9\n' | "$program" | sed -n 's/^[1-9]) //p' | sort -u)
((${#menu_lines[@]} > 0)) || { echo "the program showed no menu"; exit 1; }
must_name "menu line" "${menu_lines[@]}"

# The options, a row each of the table: {"words", 'w', ...}. The page writes
# each hyphen as \-.
mapfile -t options < <(sed -nE "s/^ *\{\"([a-z][a-z-]*)\", *('(.)'|0),.*/--\1 \3/p" "$table")
((${#options[@]} > 0)) || { echo "$table holds no row of options"; exit 1; }
help=$("$program" --help)
for option in "${options[@]}"; do
  read -r long short <<<"$option"
  names=("$long")
  [[ -n $short ]] && names+=("-$short")
  must_name "option" "${names[@]//-/\\-}"
  for name in "${names[@]}"; do
    grep -qE -- "(^| )$name([ =,]|$)" <<<"$help" || { echo "--help does not list the option '$name'"; failed=1; }
  done
done
exit $failed
