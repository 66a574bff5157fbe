# What the install and package tests run: a piped session of the installed
# program on a text of its own, compared byte for byte.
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
  (cd "$work" && printf '1\n2\nbook.txt\n3\n9\n' | "$program" >"$work/output") || status=$?
  if [[ $status -ne 0 ]] || ! cmp -s "$work/output" <(printf '%s' "$expected"); then
    echo "the session of $program (exit status $status) wrote:" >&2
    cat -A "$work/output" >&2
    rm -rf "$work"
    return 1
  fi
  rm -rf "$work"
}
