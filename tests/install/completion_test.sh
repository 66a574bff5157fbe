#!/usr/bin/env bash
# The bash completion, loaded as bash-completion loads it, completing command
# lines of the program as a user types them: the options its --help lists,
# the values of --sort and --format, file names, and nothing for a number.
#
#   completion_test.sh COMPLETION PROGRAM
set -euo pipefail
completion=$1
program=$2

loader=/usr/share/bash-completion/bash_completion
if [[ ! -r $loader ]]; then
  echo "bash-completion is missing (Debian package bash-completion): skipped"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan_completion_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/texts" "$scratch/texts/bulgarian"
ln -s "$program" "$scratch/bin/textan"
touch "$scratch/texts/book.txt" "$scratch/texts/bible.txt" "$scratch/texts/other"

# complete LINE: what the completion offers for LINE, the cursor at its end,
# one a line, sorted. The words are split as bash splits them, "=" a word of
# its own.
complete() {
  (cd "$scratch/texts" && PATH="$scratch/bin:$PATH" bash --norc --noprofile -c '
    source "$1" && source "$2" || exit 1
    # Options of the running completion, which there is none of here.
    compopt() { :; }
    line=$3
    read -r -a COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    [[ $line == *= ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line COMP_POINT=${#line}
    _textan textan "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' completion "$loader" "$completion" "$1" | sort)
}

failed=0
check() {
  local line=$1 expected=$2 got
  got=$(complete "$line")
  if [[ $got != "$expected" ]]; then
    echo "'$line' completes to:"
    echo "${got:-(nothing)}"
    echo "not to:"
    echo "${expected:-(nothing)}"
    failed=1
  fi
}

# LINE | what it completes to, "," between the candidates.
while IFS='|' read -r line expected; do
  check "$line" "$(tr , '\n' <<<"$expected")"
done <<'CASES'
textan --so|--sort=
textan -d --sort=|alpha,alpha-desc,count,count-desc,range,range-desc
textan -d --sort=ra|range,range-desc
textan -d --files0|--files0-from=
textan -d --sort=co|count,count-desc
textan -d --sort=alpha --sort=count-|count-desc
textan -d --format=|csv,file,json,tsv
textan -d --format=j|json
textan -d --top=|
textan -d --min-count=1|
textan -d --uni|--unicode
textan --ver|--version
textan -w b|bible.txt,book.txt,bulgarian
textan -w bo|book.txt
textan -d -o b|bible.txt,book.txt,bulgarian
textan -d --output=bo|book.txt
textan -d --sort=count b|bible.txt,book.txt,bulgarian
textan -w -- --ver|
textan -w -- bo|book.txt
CASES

# Every option --help lists is offered, and no other.
# (An option line starts with blanks and the option; one named in another's
# description is not a line of its own.)
listed=$(LC_ALL=C "$program" --help | awk '/^ +(-[a-zA-Z], )?--[a-z]/ {
    sub(/^ +/, "")
    if ($0 ~ /^-[a-zA-Z], /) { print substr($0, 1, 2); $0 = substr($0, 5) }
    match($0, /^--[a-z][a-z0-9-]*=?/); print substr($0, 1, RLENGTH) }' | sort -u)
offered=$(complete "textan -" | grep -v '^-$')
[[ $offered == "$listed" ]] || {
  echo "'textan -' offers:"
  echo "$offered"
  echo "--help lists:"
  echo "$listed"
  failed=1
}
exit $failed
