#!/usr/bin/env bash
# Writes a Bulgarian running text made from the hunspell-bg word list (Debian
# package hunspell-bg), for the benchmark and for the tests of UTF-8 texts.
#
#   bench/bulgarian_text.sh OUT ENCODING [TARGET_BYTES]
#
#   OUT           the file to write ("-": standard output)
#   ENCODING      cp1251, utf8 or utf8-bom (UTF-8 after the mark EF BB BF)
#   TARGET_BYTES  the size of the text in UTF-8, without a mark: the text ends
#                 at the first sentence end from there on. Without it, or 0,
#                 the text holds every word of the list exactly once.
#
# The words come in a shuffled order, the whole list again, shuffled anew, as
# often as the size needs. Most are in lower case (names keep their capital);
# a sentence starts with a capital, and now and then a word has an initial
# capital, is all capitals or is in „quotes“. Sentences of 4 to 18 words end in
# ".", "?", "!" or "...", with commas and a few " – " inside; lines break at
# 72 characters, and paragraphs end with an empty line. Only Windows-1251
# characters are used, so the three encodings give the same text: for any
# TARGET_BYTES the cp1251 file converted to UTF-8 is the utf8 file, and the
# utf8-bom file is the mark followed by the utf8 file. The choices come from a
# fixed seed and integer arithmetic, so the bytes are the same on every run.
#
#   HUNSPELL_BG_DIC  the word list (default /usr/share/hunspell/bg_BG.dic); its
#                    encoding is the SET line of the .aff file beside it
set -euo pipefail

usage() {
  echo "usage: $0 OUT cp1251|utf8|utf8-bom [TARGET_BYTES]" >&2
  exit 2
}
(($# == 2 || $# == 3)) || usage
out=$1
encoding=$2
target=${3:-0}
case $encoding in cp1251 | utf8 | utf8-bom) ;; *) usage ;; esac
[[ $target =~ ^[0-9]+$ ]] || usage

dic=${HUNSPELL_BG_DIC:-/usr/share/hunspell/bg_BG.dic}
aff=${dic%.dic}.aff
if [[ ! -r $dic ]]; then
  echo "$0: $dic is missing: install the Debian package hunspell-bg" >&2
  exit 2
fi
# Hunspell's default when the .aff names no encoding.
source_encoding=ISO8859-1
[[ -r $aff ]] && source_encoding=$(awk '$1 == "SET" { print $2; exit }' "$aff" | tr -d '\r')
source_encoding=${source_encoding:-ISO8859-1}
[[ $source_encoding == microsoft-cp1251 ]] && source_encoding=CP1251   # hunspell's name, not iconv's

export LC_ALL=C
awk=$(command -v mawk || command -v awk)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The words: the lines after the count, up to a flag ("/") or a field, in UTF-8.
"$awk" 'NR == 1 && /^[0-9]+[ \t\r]*$/ { next }
        { sub(/\r$/, ""); sub(/[\/ \t].*/, ""); if ($0 != "") print }' "$dic" |
  iconv -f "$source_encoding" -t UTF-8 > "$work/utf8"
# Only the words that Windows-1251 can write: iconv -c leaves out what it
# cannot convert (and then fails), so a word that does not come back whole
# is dropped.
iconv -c -f UTF-8 -t CP1251 "$work/utf8" > "$work/cp1251" || true
iconv -f CP1251 -t UTF-8 "$work/cp1251" > "$work/back"
# "cp1251 word<TAB>its length in UTF-8 bytes"
paste "$work/utf8" "$work/back" "$work/cp1251" |
  "$awk" -F '\t' '$1 == $2 && $1 != "" { print $3 "\t" length($1) }' > "$work/words"
if [[ ! -s $work/words ]]; then
  echo "$0: no words in $dic" >&2
  exit 1
fi

# The text in Windows-1251. Random numbers: the Park-Miller generator, whose
# products stay below 2^46, exact in any awk's floating point.
generate() {
  "$awk" -F '\t' -v target="$target" '
    function below(n) { seed = (seed * 16807) % 2147483647; return seed % n }
    function shuffle(   i, j, t) {
      for (i = count; i > 1; i--) { j = 1 + below(i); t = order[i]; order[i] = order[j]; order[j] = t }
      next_at = 1
    }
    # The next word of the list, or 0 when the one pass asked for is over.
    function next_word() {
      if (next_at > count) {
        if (target == 0) return 0
        shuffle()
      }
      return order[next_at++]
    }
    function capital(w,   c) {
      c = substr(w, 1, 1)
      return (c in upper) ? upper[c] substr(w, 2) : w
    }
    function capitals(w,   i, c, s) {
      s = ""
      for (i = 1; i <= length(w); i++) { c = substr(w, i, 1); s = s ((c in upper) ? upper[c] : c) }
      return s
    }
    # Appends a token and its size in UTF-8; a line breaks before 72 characters.
    function put(token, utf8_bytes) {
      if (line == "") line = token
      else if (length(line) + 1 + length(token) > 72) { print line; line = token; size++ }
      else { line = line " " token; size++ }
      size += utf8_bytes
    }
    { word[NR] = $1; bytes[NR] = $2; order[NR] = NR }
    END {
      count = NR
      seed = 20261215
      for (i = 0; i < 32; i++) upper[sprintf("%c", 224 + i)] = sprintf("%c", 192 + i)   # а-я to А-Я
      for (i = 0; i < 26; i++) upper[sprintf("%c", 97 + i)] = sprintf("%c", 65 + i)
      OPEN = sprintf("%c", 132); CLOSE = sprintf("%c", 147); DASH = sprintf("%c", 150)   # „ “ –
      shuffle()
      line = ""; size = 0; over = 0
      while (!over) {
        length_of_sentence = 4 + below(15)
        pending = ""
        for (k = 1; k <= length_of_sentence; k++) {
          w = next_word()
          if (w == 0) { over = 1; break }
          token = word[w]; token_bytes = bytes[w]
          style = below(64)
          if (k == 1 || style < 5) token = capital(token)
          else if (style == 63) token = capitals(token)
          if (below(150) == 0) { token = OPEN token CLOSE; token_bytes += 6 }
          if (pending != "") {
            if (below(9) == 0) put(pending ",", pending_bytes + 1)
            else {
              put(pending, pending_bytes)
              if (below(50) == 0) put(DASH, 3)
            }
          }
          pending = token; pending_bytes = token_bytes
        }
        if (pending == "") break
        end_mark = below(100)
        end_mark = end_mark < 80 ? "." : end_mark < 88 ? "?" : end_mark < 95 ? "!" : "..."
        put(pending end_mark, pending_bytes + length(end_mark))
        if (target > 0 && size >= target) over = 1
        if (!over && below(7) == 0) { print line; print ""; line = ""; size += 2 }
      }
      if (line != "") print line
    }' "$work/words"
}

write() {
  case $encoding in
    cp1251) generate ;;
    utf8) generate | iconv -f CP1251 -t UTF-8 ;;
    utf8-bom) printf '\357\273\277' && generate | iconv -f CP1251 -t UTF-8 ;;
  esac
}

if [[ $out == - ]]; then
  write
else
  # Written beside OUT and then renamed, so that OUT is never a text cut short.
  write > "$out.part.$$" || { rm -f "$out.part.$$"; exit 1; }
  mv -f "$out.part.$$" "$out"
fi
