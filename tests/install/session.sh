# What the install and package tests run: a piped session of the installed
# program on a text of its own, compared byte for byte, in the C locale and
# in Bulgarian.
#
#   check_session PROGRAM   fails, saying what differs, unless PROGRAM answers

main_menu=$'\nIzberete:\n1) Izbor na vhod\n2) Broene simvoli\n3) Broene dumi\n4) Broene izrecheniq
5) Syzdavane na dinamichen rechnik\n6) Zapisvane na rechnika v fail\n7) Sortirane na rechnika po azbuchen red
8) Sortirane na rechnika spored chestotata na sreshtane na dumite\n9) Izhod\n'
input_menu=$'\nIzberete vhod:\n1) Chetene ot klaviatura\n2) Chetene ot fail\n3) Vryshtane kym glavnoto menu\n'
farewell=$'\nBlagodarq, che polzvahte nashata programa. Priqten den.\n\n'

check_session() {
  local program=$1 work
  work=$(mktemp -d "${TMPDIR:-/tmp}/textan_session_XXXXXX")
  printf 'The cat saw THE dog.\n' >"$work/book.txt"
  local expected="${main_menu}${input_menu}Vyvedete ime: Uspeshno otvarqne na fila
${main_menu}Dumite sa 5
${main_menu}${farewell}"
  local status=0
  (cd "$work" && printf '1\n2\nbook.txt\n3\n9\n' | LC_ALL=C "$program" >"$work/output") || status=$?
  if [[ $status -ne 0 ]] || ! cmp -s "$work/output" <(printf '%s' "$expected"); then
    echo "the session of $program (exit status $status) wrote:" >&2
    cat -A "$work/output" >&2
    rm -rf "$work"
    return 1
  fi
  rm -rf "$work"
}

# check_session_in_bulgarian PROGRAM CATALOGUES
#   the same session under bg_BG.UTF-8, made by localedef into a scratch
#   LOCPATH: PROGRAM must show the translations that the catalogues under the
#   directory CATALOGUES (the build tree's locale/) give through gettext(1).
#   Returns 77, saying why, when localedef, the locale's sources or gettext(1)
#   are missing.
check_session_in_bulgarian() {
  local program=$1 catalogues=$2 work format status=0
  if ! command -v localedef >/dev/null || [[ ! -e /usr/share/i18n/locales/bg_BG ]]; then
    echo "localedef or the locale sources are missing (Debian package locales): $program not tried in Bulgarian"
    return 77
  fi
  if ! command -v gettext >/dev/null; then
    echo "gettext(1) is missing (Debian package gettext-base): $program not tried in Bulgarian"
    return 77
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/textan_session_XXXXXX")
  mkdir "$work/locales"
  localedef -c -i bg_BG -f UTF-8 "$work/locales/bg_BG.UTF-8" >/dev/null 2>&1 || true
  if [[ ! -e $work/locales/bg_BG.UTF-8/LC_CTYPE ]]; then
    echo "localedef could not make bg_BG.UTF-8" >&2
    rm -rf "$work"
    return 1
  fi
  local bulgarian=(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_CTYPE LOCPATH="$work/locales" LANG=bg_BG.UTF-8)
  local translation=("${bulgarian[@]}" TEXTDOMAINDIR="$catalogues" gettext -d textan --)
  local text
  for text in "$main_menu" "$input_menu" 'Vyvedete ime: ' $'Uspeshno otvarqne na fila\n' "$main_menu"; do
    "${translation[@]}" "$text" >>"$work/expected"
  done
  format=$("${translation[@]}" $'Dumite sa %d\n' && echo .)
  # shellcheck disable=SC2059
  printf "${format%.}" 5 >>"$work/expected"
  for text in "$main_menu" "$farewell"; do
    "${translation[@]}" "$text" >>"$work/expected"
  done
  if ! grep -q 'Изберете:' "$work/expected"; then
    echo "gettext(1) found no Bulgarian translation in $catalogues" >&2
    rm -rf "$work"
    return 1
  fi
  printf 'The cat saw THE dog.\n' >"$work/book.txt"
  (cd "$work" && printf '1\n2\nbook.txt\n3\n9\n' | "${bulgarian[@]}" "$program" >"$work/output") || status=$?
  if [[ $status -ne 0 ]] || ! cmp -s "$work/output" "$work/expected"; then
    echo "the session of $program under bg_BG.UTF-8 (exit status $status) wrote:" >&2
    cat "$work/output" >&2
    echo "instead of:" >&2
    cat "$work/expected" >&2
    rm -rf "$work"
    return 1
  fi
  rm -rf "$work"
}
