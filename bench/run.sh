#!/usr/bin/env bash
# Times whole textan sessions beside the tools a user would reach for instead,
# on the same inputs, and prints one table.
#
#   BENCH_SIZE=full   (default) the inputs of the README's table: the King James
#                     Bible 25 times (110 MB), 10 million words over a million
#                     distinct ones, a 50 MB word, 50 MB of separators
#   BENCH_SIZE=small  the same cases on inputs small enough for CI
#   BENCH_RUNS=N      timed runs per case after one warm-up (default 5, small 3;
#                     twice as many for runs under 0.2 s, 3 for runs over 2 s)
#   BENCH_BUILD=DIR   the build tree with textan and bench_tool (build-bench)
#   BENCH_DIR=DIR     the scratch folder for the inputs (BENCH_BUILD/scratch)
#
# Every time is the median wall time of a whole process: textan runs a
# scripted session (for example 1, 2, the file's name, 3, 9) read from a pipe.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
textan=$build/textan
tool=$build/bench/bench_tool
size=${BENCH_SIZE:-full}
scratch=${BENCH_DIR:-$build/scratch}
export LC_ALL=C

case $size in
  full) book_copies=25 vocab_words=10000000 vocab_distinct=1000000 big_bytes=50000000 runs=5 ;;
  small) book_copies=1 vocab_words=200000 vocab_distinct=20000 big_bytes=2000000 runs=3 ;;
  *) echo "BENCH_SIZE is full or small, not '$size'" >&2; exit 2 ;;
esac
runs=${BENCH_RUNS:-$runs}

for program in "$textan" "$tool"; do
  [[ -x $program ]] || { echo "$program is missing: build it with 'make bench'" >&2; exit 2; }
done
mkdir -p "$scratch"
cd "$scratch"

have() { command -v "$1" >/dev/null 2>&1; }
missing=()
for peer in wc mawk sort uniq tr; do have "$peer" || missing+=("$peer"); done

# ---------------------------------------------------------------- inputs
echo "Making the inputs ($size) in $scratch ..."
have_book=0
if have bible; then
  [[ -s kjv.txt ]] || bible -f gen1:1-rev22:21 > kjv.txt
  if [[ ! -s book.txt || $(stat -c %s book.txt) -ne $(($(stat -c %s kjv.txt) * book_copies)) ]]; then
    for ((i = 0; i < book_copies; i++)); do cat kjv.txt; done > book.txt
  fi
  have_book=1
else
  missing+=("bible (Debian package bible-kjv): the book cases are left out")
fi
vocab_id="$vocab_words $vocab_distinct 20261215"
if [[ ! -s vocab.txt || "$(cat vocab.id 2>/dev/null)" != "$vocab_id" ]]; then
  "$tool" zipf vocab.txt $vocab_id
  echo "$vocab_id" > vocab.id
fi
if [[ ! -s word.txt || $(stat -c %s word.txt) -ne $big_bytes ]]; then
  head -c "$big_bytes" /dev/zero | tr '\0' 'w' > word.txt
fi
if [[ ! -s seps.txt || $(stat -c %s seps.txt) -ne $big_bytes ]]; then
  { yes ' .,;:!?()[]{}/\' || true; } | head -c "$big_bytes" > seps.txt
fi

# A session's replies: the file's name after 1 and 2, then the commands, then 9.
session() {
  local name=$1 file=$2
  shift 2
  printf '%s\n' 1 2 "$file" "$@" 9 > "$name"
}

# The words one to a line, folded, for the sort | uniq -c peer.
words_of() { tr -s '\t\n !(),./:;?[\\]{}' '\n' < "$1" | tr 'A-Z' 'a-z' > "$2"; }

# ---------------------------------------------------------------- timing
median=0
peak=0
# time_runs ARGS...: bench_tool measure ARGS, once to warm up and then $runs
# times (3 at most when a run takes over 2 s); sets median and peak (KiB).
time_runs() {
  local out n=$runs times=()
  out=$("$tool" measure "$@") || { echo "failed: $*" >&2; return 1; }
  if awk -v t="${out% *}" 'BEGIN { exit !(t > 2) }'; then ((n > 3)) && n=3; fi
  # Short runs are the noisiest and cost little: twice as many.
  if awk -v t="${out% *}" 'BEGIN { exit !(t < 0.2) }'; then n=$((n * 2)); fi
  peak=0
  for ((r = 0; r < n; r++)); do
    out=$("$tool" measure "$@") || { echo "failed: $*" >&2; return 1; }
    times+=("${out% *}")
    ((${out#* } > peak)) && peak=${out#* }
  done
  median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
}

# textan_time SCRIPT [INPUT...]: times textan on the replies in SCRIPT (and
# what follows them on its standard input).
textan_time() {
  local inputs=()
  for input in "$@"; do inputs+=(-i "$input"); done
  time_runs -d "$scratch" "${inputs[@]}" -- "$textan"
}

# peer_time COMMAND: times a shell command in the scratch folder.
peer_time() { time_runs -d "$scratch" -- sh -c "$1"; }

rows=()
# row CASE TEXTAN_SECONDS PEAK_KIB PEER PEER_SECONDS TARGET VERDICT [RATIO]
row() {
  local ratio=${8:-"-"}
  [[ $5 != "-" && -z ${8:-} ]] && ratio=$(awk -v p="$5" -v t="$2" 'BEGIN { printf "%.1fx", p / t }')
  local mib=$3
  [[ $3 != "-" && -n $3 ]] && mib=$(awk -v k="$3" 'BEGIN { printf "%.1f", k / 1024 }')
  rows+=("| $1 | $2 | $mib | $4 | $5 | $ratio | $6 | $7 |")
}
# at_least RATIO PEER_SECONDS TEXTAN_SECONDS: "met" when peer/textan >= RATIO
at_least() { awk -v r="$1" -v p="$2" -v t="$3" 'BEGIN { print (p / t >= r ? "met" : "NOT met") }'; }
within() { awk -v limit="$1" -v t="$2" 'BEGIN { print (t <= limit ? "met" : "NOT met") }'; }

# ---------------------------------------------------------------- the book
if ((have_book)); then
  book_mb=$(awk -v b="$(stat -c %s book.txt)" 'BEGIN { printf "%.0f", b / 1e6 }')
  wc_w=-
  if have wc; then
    peer_time 'wc -w book.txt'
    wc_w=$median
  fi
  for command in 3 4 2 5; do
    session "book$command.in" book.txt "$command"
    textan_time "book$command.in"
    eval "book_$command=$median book_peak_$command=$peak"
  done
  ratio_row() {  # CASE COMMAND NEEDED
    local t p
    eval "t=\$book_$2 p=\$book_peak_$2"
    if [[ $wc_w == - ]]; then
      row "$1" "$t" "$p" "wc -w (missing)" - "${3}x wc -w" "?"
    else
      row "$1" "$t" "$p" "wc -w" "$wc_w" "${3}x wc -w" "$(at_least "$3" "$wc_w" "$t")"
    fi
  }
  ratio_row "book ${book_mb} MB: word count (3)" 3 10
  ratio_row "book: sentence count (4)" 4 10
  if have wc; then
    peer_time 'wc -l book.txt'
    row "" "$book_4" "" "wc -l" "$median" "" ""
  fi
  ratio_row "book: character report (2)" 2 5
  ratio_row "book: dictionary build (5)" 5 1
  if have mawk; then
    peer_time "mawk '{for(i=1;i<=NF;i++) c[tolower(\$i)]++}' book.txt"
    row "" "$book_5" "" "mawk word frequencies" "$median" "10x mawk" "$(at_least 10 "$median" "$book_5")"
  fi
  if have sort && have uniq; then
    [[ book.words -nt book.txt ]] || words_of book.txt book.words
    peer_time 'sort book.words | uniq -c > /dev/null'
    row "" "$book_5" "" "sort \\| uniq -c" "$median" "" ""
  fi

  # The same text typed at the keyboard: replies 1 and 1, the command, then
  # the text, piped in; compared with the same command on the file.
  for command in 3 5; do
    printf '%s\n' 1 1 "$command" > "keys$command.in"
    textan_time "keys$command.in" book.txt
    eval "t=\$book_$command"
    row "book piped as keyboard text ($command)" "$median" "$peak" "textan on the file" "$t" \
        "piped at most 1.5x the file" "$(awk -v k="$median" -v f="$t" 'BEGIN { print (k <= 1.5 * f ? "met" : "NOT met") }')" \
        "piped $(awk -v k="$median" -v f="$t" 'BEGIN { printf "%.2fx", k / f }') the file"
  done
fi

# ---------------------------------------------------------------- large vocabulary
# One command's own time is the difference between two sessions that differ
# by it, which is small beside the build; so each of these sessions repeats
# its command ten times, and the difference is divided by ten. Sorting by
# count takes the same time whatever the order before; the alphabetical sorts
# follow sorts by count, so each starts from an order that is not alphabetical.
repeat=10
session vocab5.in vocab.txt 5
counts=()
alphabetical=()
saves=()
for ((i = 0; i < repeat / 2; i++)); do
  counts+=(8 2 8 1)
  alphabetical+=(8 2 7 1 8 1 7 2)
done
for ((i = 0; i < repeat; i++)); do saves+=(6 vocab.dic); done
session vocab_counts.in vocab.txt 5 "${counts[@]}"
session vocab_alphabetical.in vocab.txt 5 "${alphabetical[@]}"
session vocab_saves.in vocab.txt 5 "${saves[@]}"
session vocab5876.in vocab.txt 5 8 2 7 1 6 vocab.dic
session vocab_unsorted.in vocab.txt 5 6 unsorted.dic
"$textan" < vocab_unsorted.in > /dev/null
# The entries as "word count" lines, in the dictionary's order, for sort -s.
tail -n +3 unsorted.dic | tr -d '\r' | awk '{ print $2, $3 }' > vocab.entries
entries=$(wc -l < vocab.entries)
word_bytes=$(awk '{ n += length($1) } END { print n + 0 }' vocab.entries)
budget_kib=$(((3 * word_bytes + 64 * entries) / 1024))

textan_time vocab5.in
t5=$median
textan_time vocab_counts.in
sort8=$(awk -v a="$median" -v b="$t5" -v n="$repeat" 'BEGIN { printf "%.4f", (a - b) / n }')
textan_time vocab_alphabetical.in
sort7=$(awk -v a="$median" -v b="$t5" -v n="$repeat" -v c="$sort8" 'BEGIN { printf "%.4f", (a - b) / n - c }')
textan_time vocab_saves.in
save=$(awk -v a="$median" -v b="$t5" -v n="$repeat" 'BEGIN { printf "%.4f", (a - b) / n }')
textan_time vocab5876.in
t_all=$median
peak_all=$peak
label="vocabulary $(awk -v w="$vocab_words" -v e="$entries" 'BEGIN { printf "%.1fM words, %dk distinct", w / 1e6, e / 1000 }')"
row "$label: build (5)" "$t5" "-" "-" "-" "" ""
if have mawk; then
  peer_time "mawk '{for(i=1;i<=NF;i++) c[tolower(\$i)]++}' vocab.txt"
  row "" "$t5" "" "mawk word frequencies" "$median" "" ""
fi
if have sort; then
  peer_time 'sort -s -k2,2nr vocab.entries > /dev/null'
  row "vocabulary: sort by count (8), each" "$sort8" "-" "sort -s -k2,2nr" "$median" "1x sort -s" "$(at_least 1 "$median" "$sort8")"
  peer_time 'sort -s -k1,1 vocab.entries > /dev/null'
  row "vocabulary: sort alphabetically (7), each" "$sort7" "-" "sort -s -k1,1" "$median" "1x sort -s" "$(at_least 1 "$median" "$sort7")"
else
  row "vocabulary: sort by count (8), each" "$sort8" "-" "sort (missing)" "-" "1x sort -s" "?"
  row "vocabulary: sort alphabetically (7), each" "$sort7" "-" "sort (missing)" "-" "1x sort -s" "?"
fi
row "vocabulary: save (6), each" "$save" "-" "-" "-" "" ""
row "vocabulary: 5, 8, 7 and 6 in one session" "$t_all" "$peak_all" "-" "-" "within 5 s" "$(within 5 "$t_all")"
# The budget is meant for the full size; on the small inputs the program's own
# couple of MiB outweigh it.
memory_verdict="(full size only)"
[[ $size == full ]] && memory_verdict=$(awk -v p="$peak_all" -v b="$budget_kib" 'BEGIN { print (p <= b ? "met" : "NOT met") }')
row "vocabulary: peak memory (5, 8, 7, 6)" "-" "$peak_all" "budget $(awk -v b="$budget_kib" 'BEGIN { printf "%.1f MiB", b / 1024 }')" "-" \
    "3 x word bytes + 64 per entry" "$memory_verdict"

# ---------------------------------------------------------------- the extremes
big_mb=$(awk -v b="$big_bytes" 'BEGIN { printf "%.0f", b / 1e6 }')
wc_word=-
if have wc; then
  peer_time 'wc -w word.txt'
  wc_word=$median
fi
for command in 5 2 3 4; do
  session "word$command.in" word.txt "$command"
  textan_time "word$command.in"
  row "one ${big_mb} MB word ($command)" "$median" "$peak" "wc -w" "$wc_word" "under 2 s" "$(within 2 "$median")"
done
wc_seps=-
if have wc; then
  peer_time 'wc -w seps.txt'
  wc_seps=$median
fi
for command in 3 5; do
  session "seps$command.in" seps.txt "$command"
  textan_time "seps$command.in"
  row "${big_mb} MB of separators ($command)" "$median" "$peak" "wc -w" "$wc_seps" "" ""
done

# ---------------------------------------------------------------- the table
echo
echo "textan $(git -C "$root" describe --always --dirty 2>/dev/null || echo '?'), BENCH_SIZE=$size, median of $runs runs after a warm-up (twice as many under 0.2 s, 3 over 2 s)"
echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)"
[[ $size == small ]] && echo "The targets are meant for BENCH_SIZE=full; on the small inputs start-up and noise weigh more."
echo
echo "| case (command) | textan s | textan peak MiB | peer | peer s | peer / textan | target | |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- |"
printf '%s\n' "${rows[@]}"
for peer in "${missing[@]}"; do echo "Missing: $peer"; done
