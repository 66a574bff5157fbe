#!/usr/bin/env bash
# The manual page renders without a warning, through groff and through man as
# man-db runs it, and it names each line of the menus the program shows and
# each long option that its --help lists.
#
#   man_page_test.sh PAGE PROGRAM
set -euo pipefail
page=$1
program=$2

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

# The main menu and the choice of input, as the program shows them.
menu_lines=$(printf '1\n3\n9\n' | "$program" | sed -n 's/^[1-9]) //p' | sort -u)
[[ -n $menu_lines ]] || { echo "the program showed no menu"; exit 1; }
while IFS= read -r line; do
  if ! grep -qF -- "$line" "$page"; then
    echo "the manual page does not name the menu line '$line'"
    failed=1
  fi
done <<<"$menu_lines"

# The long options, as --help lists them; the page writes each hyphen as \-.
options=$("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[[ -n $options ]] || { echo "--help listed no long option"; exit 1; }
while IFS= read -r option; do
  if ! grep -qF -- "${option//-/\\-}" "$page"; then
    echo "the manual page does not name the option $option"
    failed=1
  fi
done <<<"$options"
exit $failed
