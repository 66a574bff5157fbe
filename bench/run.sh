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
# A job is "textan:FILE,FILE..." (textan with those files, one after another,
# piped to its standard input) or "peer:COMMAND" (a shell command); both run
# in the scratch folder. run_one prints "seconds peak-KiB".
run_one() {
  local job=$1 args=() files=()
  if [[ $job == textan:* ]]; then
    IFS=, read -ra files <<< "${job#textan:}"
    for file in "${files[@]}"; do args+=(-i "$file"); done
    "$tool" measure -d "$scratch" "${args[@]}" -- "$textan"
  else
    "$tool" measure -d "$scratch" -- sh -c "${job#peer:}"
  fi
}

median_of() { printf '%s\n' "$@" | sort -g | awk '{ t[NR] = $1 } END { printf "%.4f", t[int((NR + 1) / 2)] }'; }

# alternate JOB...: runs each job once to warm up, then $runs rounds in
# which each runs once in turn (3 rounds when one takes over 2 s, twice as
# many when all take under 0.2 s), so that a change in the machine's load
# touches all alike. Sets medians[i] and peaks[i] (KiB) for job i, and delta:
# the median of the round-by-round differences of job 1 minus job 0.
alternate() {
  local jobs=("$@") count=$# n=$runs slowest=0 out i r
  for job in "${jobs[@]}"; do
    out=$(run_one "$job") || { echo "failed: $job" >&2; return 1; }
    slowest=$(awk -v a="$slowest" -v b="${out% *}" 'BEGIN { print (b > a ? b : a) }')
  done
  if awk -v t="$slowest" 'BEGIN { exit !(t > 2) }'; then ((n > 3)) && n=3; fi
  if awk -v t="$slowest" 'BEGIN { exit !(t < 0.2) }'; then n=$((n * 2)); fi
  local -a times=() differences=()
  medians=()
  peaks=()
  for ((i = 0; i < count; i++)); do peaks[i]=0; done
  for ((r = 0; r < n; r++)); do
    for ((i = 0; i < count; i++)); do
      out=$(run_one "${jobs[i]}") || { echo "failed: ${jobs[i]}" >&2; return 1; }
      times[r * count + i]=${out% *}
      ((${out#* } > peaks[i])) && peaks[i]=${out#* }
    done
    ((count > 1)) && differences+=("$(awk -v a="${times[r * count]}" -v b="${times[r * count + 1]}" 'BEGIN { print b - a }')")
  done
  for ((i = 0; i < count; i++)); do
    local own=()
    for ((r = 0; r < n; r++)); do own+=("${times[r * count + i]}"); done
    medians[i]=$(median_of "${own[@]}")
  done
  delta=0
  ((count > 1)) && delta=$(median_of "${differences[@]}")
  return 0
}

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

mawk_words="mawk '{for(i=1;i<=NF;i++) c[tolower(\$i)]++}'"

# ---------------------------------------------------------------- the book
if ((have_book)); then
  book_mb=$(awk -v b="$(stat -c %s book.txt)" 'BEGIN { printf "%.0f", b / 1e6 }')
  for command in 2 3 4 5; do session "book$command.in" book.txt "$command"; done
  if have wc; then
    alternate textan:book3.in 'peer:wc -w book.txt'
    row "book ${book_mb} MB: word count (3)" "${medians[0]}" "${peaks[0]}" "wc -w" "${medians[1]}" "10x wc -w" \
        "$(at_least 10 "${medians[1]}" "${medians[0]}")"
    alternate textan:book4.in 'peer:wc -w book.txt' 'peer:wc -l book.txt'
    row "book: sentence count (4)" "${medians[0]}" "${peaks[0]}" "wc -w" "${medians[1]}" "10x wc -w" \
        "$(at_least 10 "${medians[1]}" "${medians[0]}")"
    row "" "${medians[0]}" "" "wc -l" "${medians[2]}" "" ""
    alternate textan:book2.in 'peer:wc -w book.txt'
    row "book: character report (2)" "${medians[0]}" "${peaks[0]}" "wc -w" "${medians[1]}" "5x wc -w" \
        "$(at_least 5 "${medians[1]}" "${medians[0]}")"
  fi
  build_jobs=(textan:book5.in)
  build_peers=()
  if have wc; then build_jobs+=('peer:wc -w book.txt'); build_peers+=("wc -w;1x wc -w;1"); fi
  if have mawk; then build_jobs+=("peer:$mawk_words book.txt"); build_peers+=("mawk word frequencies;10x mawk;10"); fi
  if have sort && have uniq; then
    [[ book.words -nt book.txt ]] || words_of book.txt book.words
    build_jobs+=('peer:sort book.words | uniq -c > /dev/null')
    build_peers+=("sort \\| uniq -c;;")
  fi
  alternate "${build_jobs[@]}"
  label="book: dictionary build (5)"
  peak_cell=${peaks[0]}
  if ((${#build_peers[@]} == 0)); then row "$label" "${medians[0]}" "$peak_cell" "-" "-" "" ""; fi
  for ((i = 0; i < ${#build_peers[@]}; i++)); do
    IFS=';' read -r name target needed <<< "${build_peers[i]}"
    verdict=""
    [[ -n $needed ]] && verdict=$(at_least "$needed" "${medians[i + 1]}" "${medians[0]}")
    row "$label" "${medians[0]}" "$peak_cell" "$name" "${medians[i + 1]}" "$target" "$verdict"
    label=""
    peak_cell=""
  done

  # The same text typed at the keyboard: replies 1 and 1, the command, then
  # the text, piped in; compared with the same command on the file.
  for command in 3 5; do
    printf '%s\n' 1 1 "$command" > "keys$command.in"
    alternate "textan:book$command.in" "textan:keys$command.in,book.txt"
    row "book piped as keyboard text ($command)" "${medians[1]}" "${peaks[1]}" "textan on the file" "${medians[0]}" \
        "piped at most 1.5x the file" \
        "$(awk -v k="${medians[1]}" -v f="${medians[0]}" 'BEGIN { print (k <= 1.5 * f ? "met" : "NOT met") }')" \
        "piped $(awk -v k="${medians[1]}" -v f="${medians[0]}" 'BEGIN { printf "%.2fx", k / f }') the file"
  done
fi

# ---------------------------------------------------------------- large vocabulary
# A command's own time is the difference between two sessions that differ by
# it, small beside the build; so these sessions repeat the command ten times,
# run in turns with the plain build, and the median difference is divided by
# ten. Sorting by count takes the same time whatever the order before it; the
# alphabetical sorts follow sorts by count, so each starts from an order that
# is not alphabetical.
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
label="vocabulary $(awk -v w="$vocab_words" -v e="$entries" 'BEGIN { printf "%.1fM words, %dk distinct", w / 1e6, e / 1000 }')"

if have mawk; then
  alternate textan:vocab5.in "peer:$mawk_words vocab.txt"
  row "$label: build (5)" "${medians[0]}" "${peaks[0]}" "mawk word frequencies" "${medians[1]}" "" ""
else
  alternate textan:vocab5.in
  row "$label: build (5)" "${medians[0]}" "${peaks[0]}" "-" "-" "" ""
fi
per_command() { awk -v d="$1" -v n="$repeat" -v less="${2:-0}" 'BEGIN { printf "%.4f", d / n - less }'; }
by_count=()
by_word=()
if have sort; then
  by_count=("peer:sort -s -k2,2nr vocab.entries > /dev/null")
  by_word=("peer:sort -s -k1,1 vocab.entries > /dev/null")
fi
alternate textan:vocab5.in textan:vocab_counts.in "${by_count[@]}"
sort8=$(per_command "$delta")
if have sort; then
  row "vocabulary: sort by count (8), each" "$sort8" "-" "sort -s -k2,2nr" "${medians[2]}" "1x sort -s" \
      "$(at_least 1 "${medians[2]}" "$sort8")"
else
  row "vocabulary: sort by count (8), each" "$sort8" "-" "sort (missing)" "-" "1x sort -s" "?"
fi
alternate textan:vocab5.in textan:vocab_alphabetical.in "${by_word[@]}"
sort7=$(per_command "$delta" "$sort8")
if have sort; then
  row "vocabulary: sort alphabetically (7), each" "$sort7" "-" "sort -s -k1,1" "${medians[2]}" "1x sort -s" \
      "$(at_least 1 "${medians[2]}" "$sort7")"
else
  row "vocabulary: sort alphabetically (7), each" "$sort7" "-" "sort (missing)" "-" "1x sort -s" "?"
fi
alternate textan:vocab5.in textan:vocab_saves.in
row "vocabulary: save (6), each" "$(per_command "$delta")" "-" "-" "-" "" ""
alternate textan:vocab5876.in
t_all=${medians[0]}
peak_all=${peaks[0]}
row "vocabulary: 5, 8, 7 and 6 in one session" "$t_all" "$peak_all" "-" "-" "within 5 s" "$(within 5 "$t_all")"
# The budget is meant for the full size; on the small inputs the program's own
# couple of MiB outweigh it.
memory_verdict="(full size only)"
[[ $size == full ]] && memory_verdict=$(awk -v p="$peak_all" -v b="$budget_kib" 'BEGIN { print (p <= b ? "met" : "NOT met") }')
row "vocabulary: peak memory (5, 8, 7, 6)" "-" "$peak_all" "budget $(awk -v b="$budget_kib" 'BEGIN { printf "%.1f MiB", b / 1024 }')" "-" \
    "3 x word bytes + 64 per entry" "$memory_verdict"

# ---------------------------------------------------------------- the extremes
big_mb=$(awk -v b="$big_bytes" 'BEGIN { printf "%.0f", b / 1e6 }')
for command in 5 2 3 4; do session "word$command.in" word.txt "$command"; done
for command in 3 5; do session "seps$command.in" seps.txt "$command"; done
wc_peer=()
have wc && wc_peer=('peer:wc -w word.txt')
alternate textan:word5.in textan:word2.in textan:word3.in textan:word4.in "${wc_peer[@]}"
i=0
for command in 5 2 3 4; do
  if have wc; then
    row "one ${big_mb} MB word ($command)" "${medians[i]}" "${peaks[i]}" "wc -w" "${medians[4]}" "under 2 s" "$(within 2 "${medians[i]}")"
  else
    row "one ${big_mb} MB word ($command)" "${medians[i]}" "${peaks[i]}" "-" "-" "under 2 s" "$(within 2 "${medians[i]}")"
  fi
  i=$((i + 1))
done
have wc && wc_peer=('peer:wc -w seps.txt')
alternate textan:seps3.in textan:seps5.in "${wc_peer[@]}"
for i in 0 1; do
  command=$((i == 0 ? 3 : 5))
  if have wc; then
    row "${big_mb} MB of separators ($command)" "${medians[i]}" "${peaks[i]}" "wc -w" "${medians[2]}" "" ""
  else
    row "${big_mb} MB of separators ($command)" "${medians[i]}" "${peaks[i]}" "-" "-" "" ""
  fi
done

# ---------------------------------------------------------------- the table
echo
echo "textan $(git -C "$root" describe --always --dirty 2>/dev/null || echo '?'), BENCH_SIZE=$size, medians of $runs runs after a warm-up, textan and its peers in turns (twice as many runs under 0.2 s, 3 over 2 s)"
echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)"
[[ $size == small ]] && echo "The targets are meant for BENCH_SIZE=full; on the small inputs start-up and noise weigh more."
echo
echo "| case (command) | textan s | textan peak MiB | peer | peer s | peer / textan | target | |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- |"
printf '%s\n' "${rows[@]}"
for peer in "${missing[@]}"; do echo "Missing: $peer"; done
