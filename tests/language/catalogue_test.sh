#!/usr/bin/env bash
# The catalogues in po/: textan.pot holds exactly the texts the sources mark
# for translation now (written afresh by xgettext and compared), bg.po holds
# the same texts, each translated and none fuzzy (msgfmt --check --statistics),
# and its header names the language, the character set and the plural forms.
#
#   catalogue_test.sh SOURCE_DIR
set -euo pipefail
source=$1

for tool in xgettext msgfmt msgcat; do
  if ! command -v $tool >/dev/null; then
    echo "$tool is missing (Debian package gettext): skipped"
    exit 77
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan_catalogue_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "$*" >&2
  failed=1
}

# The message ids of a catalogue, one a line, its header left out.
message_ids() {
  msgcat --no-wrap --no-location --sort-output "$1" |
    awk '/^msgid /{on = 1; id = $0; next} /^msgstr/{if (on) print id; on = 0; next} on {id = id $0}' |
    grep -vx 'msgid ""'
}

bash "$source/po/make-pot.sh" "$source" "$scratch/textan.pot"
if ! diff <(message_ids "$source/po/textan.pot") <(message_ids "$scratch/textan.pot") >"$scratch/diff"; then
  fail "po/textan.pot is not current (< committed, > marked in the sources now): run make pot, then msgmerge --update po/bg.po po/textan.pot and translate
$(cat "$scratch/diff")"
fi
if ! diff <(message_ids "$scratch/textan.pot") <(message_ids "$source/po/bg.po") >"$scratch/diff"; then
  fail "po/bg.po does not hold the texts marked in the sources (< marked, > in po/bg.po):
$(cat "$scratch/diff")"
fi

statistics=$(msgfmt --check --statistics -o /dev/null "$source/po/bg.po" 2>&1) || fail "msgfmt --check: $statistics"
[[ $statistics =~ ^[0-9]+\ translated\ messages\.$ ]] || fail "po/bg.po is not wholly translated: $statistics"

header=$(msgcat --no-wrap "$source/po/bg.po" | sed -n '/^msgid ""$/,/^$/p')
for field in 'Language: bg\n' 'Content-Type: text/plain; charset=UTF-8\n' 'Plural-Forms: nplurals=2; plural=(n != 1);\n'; do
  grep -qF "\"$field\"" <<<"$header" || fail "the header of po/bg.po lacks \"$field\""
done
exit $failed
