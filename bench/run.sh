#!/usr/bin/env bash
# Times whole textan sessions beside the tools a user would reach for instead,
# on the same inputs, and prints one table.
#
#   BENCH_SIZE=full   (default) the inputs of bench/README.md's table: the King James
#                     Bible 25 times (110 MB), a Bulgarian book of 100 MB in
#                     UTF-8 (bench/bulgarian_text.sh), 10 million words over a
#                     million distinct ones, a 50 MB word, 50 MB of separators
#   BENCH_SIZE=small  the same cases on inputs small enough for CI
#   BENCH_RUNS=N      timed runs per case after one warm-up (default 5, small 3;
#                     twice as many when all take under 0.2 s, 3 for a run over
#                     2 s; a dictionary build at least BENCH_BUILD_RUNS times)
#   BENCH_BUILD_RUNS=N  timed runs of a dictionary build, command 5 (default 10)
#   BENCH_BUILD=DIR   the build tree with textan and bench_tool (build-bench)
#   BENCH_DIR=DIR     the scratch folder for the inputs (BENCH_BUILD/scratch)
#   BENCH_ONLY=corpus the corpus's rows alone, with the inputs they are cut from
#
# Every time is the wall time of a whole process: textan runs a scripted
# session (for example 1, 2, the file's name, 3, 9) read from a pipe. A textan
# row shows the median, the fastest and the slowest of its runs, and marks a
# row whose slowest run takes over 1.25 times its fastest.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
textan=$build/textan
tool=$build/bench/bench_tool
size=${BENCH_SIZE:-full}
scratch=${BENCH_DIR:-$build/scratch}

# textan runs as a user starts it: in the environment of a fresh login (PATH,
# HOME, and the caller's LANG), not in the caller's. A MALLOC_*, GLIBC_TUNABLES
# or LD_* variable left in a developer's shell changes how glibc lays out the
# program's memory, and the LC_ALL=C set below for the peers is no user's
# setting; the program itself reads no variable. The peers keep the caller's
# environment with LC_ALL=C, so that they all count bytes.
user_environment=("PATH=/usr/local/bin:/usr/bin:/bin" "HOME=${HOME:-/}")
[[ -n ${LANG:-} ]] && user_environment+=("LANG=$LANG")
export LC_ALL=C

# Users run with address-space randomisation on, and so does every run here:
# the layout the kernel picks changes from run to run, and a program whose
# speed depends on it must show that as a spread, not hide it behind a fixed
# layout. Nothing here turns it off; a machine or a shell that did is named.
warnings=()
randomisation=$(cat /proc/sys/kernel/randomize_va_space 2>/dev/null || echo unknown)
[[ $randomisation == 2 ]] ||
  warnings+=("WARNING: /proc/sys/kernel/randomize_va_space is $randomisation, not 2: address-space randomisation is not fully on, as it is for users")
personality=$(cat /proc/self/personality 2>/dev/null || echo 0)
((0x$personality & 0x0040000)) &&
  warnings+=("WARNING: this shell runs without address-space randomisation (setarch -R): every program it starts does too")

case $size in
  full) book_copies=25 bulgarian_bytes=100000000 vocab_words=10000000 vocab_distinct=1000000 big_bytes=50000000 runs=5 ;;
  small) book_copies=1 bulgarian_bytes=4000000 vocab_words=200000 vocab_distinct=20000 big_bytes=2000000 runs=3 ;;
  *) echo "BENCH_SIZE is full or small, not '$size'" >&2; exit 2 ;;
esac
runs=${BENCH_RUNS:-$runs}
only=${BENCH_ONLY:-}
[[ -z $only || $only == corpus ]] || { echo "BENCH_ONLY is corpus or unset, not '$only'" >&2; exit 2; }
processors=$(nproc 2>/dev/null || echo 1)
# Two of the processors this script may run on, for the rows on two: the
# first two, so that a run held to some processors (taskset) stays on them.
two_cpus=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))' 2>/dev/null || echo 0,1)
two_processors=0
((processors >= 2)) && taskset -c "$two_cpus" true 2>/dev/null && two_processors=1
build_runs=${BENCH_BUILD_RUNS:-10}

for program in "$textan" "$tool"; do
  [[ -x $program ]] || { echo "$program is missing: build it with 'make bench'" >&2; exit 2; }
done
mkdir -p "$scratch"
cd "$scratch"

have() { command -v "$1" >/dev/null 2>&1; }
missing=()
for peer in wc mawk sort uniq tr python3 gawk; do have "$peer" || missing+=("$peer"); done

for warning in "${warnings[@]}"; do echo "$warning" >&2; done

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
# The Bulgarian book: the hunspell-bg word list as running text in UTF-8, made
# again when the size, the script or the word list changes.
have_bulgarian=0
bulgarian_dic=${HUNSPELL_BG_DIC:-/usr/share/hunspell/bg_BG.dic}
if [[ -r $bulgarian_dic ]]; then
  bulgarian_id="$bulgarian_bytes $(cksum < "$root/bench/bulgarian_text.sh") $(cksum < "$bulgarian_dic")"
  if [[ ! -s bulgarian.txt || "$(cat bulgarian.id 2>/dev/null)" != "$bulgarian_id" ]]; then
    bash "$root/bench/bulgarian_text.sh" bulgarian.txt utf8 "$bulgarian_bytes"
    echo "$bulgarian_id" > bulgarian.id
  fi
  have_bulgarian=1
else
  missing+=("$bulgarian_dic (Debian package hunspell-bg): the Bulgarian book's cases are left out")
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
# piped to its standard input, in a user's environment), "textan@CPU:FILE..."
# (the same on that processor alone), "cli:ARGUMENTS" (textan with those
# arguments, split on blanks, in a user's environment, its standard output
# thrown away as a peer's is), "cli@CPUS:ARGUMENTS" (the same on those
# processors alone) or "peer:COMMAND" (a shell command); all run in the scratch folder. run_one
# prints "seconds peak-KiB".
run_one() {
  local job=$1 args=() files=() file variable pin=() cpu words=()
  if [[ $job == textan@* ]]; then
    cpu=${job#textan@}
    pin=(taskset -c "${cpu%%:*}")
    job=textan:${job#*:}
  fi
  if [[ $job == textan:* ]]; then
    IFS=, read -ra files <<< "${job#textan:}"
    for file in "${files[@]}"; do args+=(-i "$file"); done
    for variable in "${user_environment[@]}"; do args+=(-e "$variable"); done
    "$tool" measure -d "$scratch" "${args[@]}" -- "${pin[@]}" "$textan"
  elif [[ $job == cli@* ]]; then
    cpu=${job#cli@}
    read -ra words <<< "${cpu#*:}"
    for variable in "${user_environment[@]}"; do args+=(-e "$variable"); done
    "$tool" measure -d "$scratch" "${args[@]}" -- taskset -c "${cpu%%:*}" "$textan" "${words[@]}"
  elif [[ $job == cli:* ]]; then
    read -ra words <<< "${job#cli:}"
    for variable in "${user_environment[@]}"; do args+=(-e "$variable"); done
    "$tool" measure -d "$scratch" "${args[@]}" -- "$textan" "${words[@]}"
  else
    "$tool" measure -d "$scratch" -- sh -c "${job#peer:}"
  fi
}

# stats_of TIME...: "median fastest slowest"
stats_of() {
  printf '%s\n' "$@" | sort -g |
    awk '{ t[NR] = $1 } END { printf "%.4f %.4f %.4f", t[int((NR + 1) / 2)], t[1], t[NR] }'
}
# over LIMIT TIME: true when TIME > LIMIT
over() { awk -v limit="$1" -v t="$2" 'BEGIN { exit !(t > limit) }'; }

# alternate [-m LEAST] JOB...: runs each job once to warm up, then rounds in
# which each job runs once in turn, so that a change in the machine's load
# touches all alike. A job runs $runs times, twice as many when every warm-up
# took under 0.2 s, and 3 times when its own took over 2 s; with -m, a textan
# job, and a peer under 2 s, runs at least LEAST times (a slower peer runs in
# the first rounds only). Sets, for job i, medians[i], fastest[i], slowest[i],
# peaks[i] (KiB) and run_counts[i]; differences: job 1's time minus job 0's
# in each round that ran both; and ratios: job 0's time over job 1's there.
alternate() {
  local least=0
  if [[ $1 == -m ]]; then
    least=$2
    shift 2
  fi
  local jobs=("$@") count=$# quick=1 out i r n rounds=0
  local -a warm=() wanted=() times=()
  for ((i = 0; i < count; i++)); do
    out=$(run_one "${jobs[i]}") || { echo "failed: ${jobs[i]}" >&2; return 1; }
    warm[i]=${out% *}
    over 0.2 "${warm[i]}" && quick=0
  done
  for ((i = 0; i < count; i++)); do
    n=$runs
    ((quick)) && n=$((n * 2))
    over 2 "${warm[i]}" && ((n > 3)) && n=3
    if ((least > 0)) && { [[ ${jobs[i]} == textan[:@]* ]] || ! over 2 "${warm[i]}"; }; then
      ((n < least)) && n=$least
    fi
    wanted[i]=$n
    ((n > rounds)) && rounds=$n
  done
  run_counts=("${wanted[@]}")
  medians=()
  fastest=()
  slowest=()
  peaks=()
  differences=()
  ratios=()
  for ((i = 0; i < count; i++)); do peaks[i]=0; done
  for ((r = 0; r < rounds; r++)); do
    for ((i = 0; i < count; i++)); do
      ((r < wanted[i])) || continue
      out=$(run_one "${jobs[i]}") || { echo "failed: ${jobs[i]}" >&2; return 1; }
      times[r * count + i]=${out% *}
      ((${out#* } > peaks[i])) && peaks[i]=${out#* }
    done
    if ((count > 1 && r < wanted[0] && r < wanted[1])); then
      differences+=("$(awk -v a="${times[r * count]}" -v b="${times[r * count + 1]}" 'BEGIN { print b - a }')")
      ratios+=("$(awk -v a="${times[r * count]}" -v b="${times[r * count + 1]}" 'BEGIN { print (b > 0 ? a / b : 0) }')")
    fi
  done
  for ((i = 0; i < count; i++)); do
    local own=()
    for ((r = 0; r < wanted[i]; r++)); do own+=("${times[r * count + i]}"); done
    read -r "medians[i]" "fastest[i]" "slowest[i]" <<< "$(stats_of "${own[@]}")"
  done
  return 0
}
# times_of I: job I's "median fastest slowest"
times_of() { echo "${medians[$1]} ${fastest[$1]} ${slowest[$1]}"; }

rows=()
# spread FASTEST SLOWEST: slowest / fastest, marked when over 1.25
spread() {
  awk -v f="$1" -v s="$2" 'BEGIN { r = f > 0 ? s / f : 0; printf "%.2fx%s", r, (r > 1.25 ? " UNSTEADY" : "") }'
}
# row CASE TEXTAN_TIMES PEAK_KIB PEER PEER_TIMES TARGET VERDICT [RATIO]
# TEXTAN_TIMES is "median fastest slowest", or "median" alone on a peer's
# second line, or "median fastest slowest -" for a time worked out from
# differences, which gets no spread; PEER_TIMES is "median fastest slowest".
# Either is "-" when there is none.
row() {
  local t_median t_fastest="" t_slowest="" t_derived="" t_spread=""
  local p_median p_fastest="" p_slowest="" p_spread="-"
  read -r t_median t_fastest t_slowest t_derived <<< "$2"
  read -r p_median p_fastest p_slowest <<< "$5"
  if [[ $t_median == "-" ]]; then
    t_fastest="-" t_slowest="-" t_spread="-"
  elif [[ -n $t_slowest ]]; then
    t_spread="-"
    [[ -z $t_derived ]] && t_spread=$(spread "$t_fastest" "$t_slowest")
  fi
  [[ -n $p_slowest ]] && p_spread=$(spread "$p_fastest" "$p_slowest" | cut -d' ' -f1)
  local ratio=${8:-"-"}
  [[ $p_median != "-" && $t_median != "-" && -z ${8:-} ]] &&
    ratio=$(awk -v p="$p_median" -v t="$t_median" 'BEGIN { printf "%.1fx", (t > 0 ? p / t : 0) }')
  local mib=$3
  [[ $3 != "-" && -n $3 ]] && mib=$(awk -v k="$3" 'BEGIN { printf "%.1f", k / 1024 }')
  rows+=("| $1 | $t_median | $t_fastest | $t_slowest | $t_spread | $mib | $4 | $p_median | $p_spread | $ratio | $6 | $7 |")
}
# at_least RATIO PEER_SECONDS TEXTAN_SECONDS: "met" when peer/textan >= RATIO
at_least() { awk -v r="$1" -v p="$2" -v t="$3" 'BEGIN { print ((t > 0 ? p / t : 0) >= r ? "met" : "NOT met") }'; }
within() { awk -v limit="$1" -v t="$2" 'BEGIN { print (t <= limit ? "met" : "NOT met") }'; }

mawk_words="mawk '{for(i=1;i<=NF;i++) c[tolower(\$i)]++}'"
# The tools a user would reach for to get the words of a text as a reader
# sees them, in a UTF-8 locale.
python_words="LC_ALL=C.UTF-8 python3 -c 'import collections, re, sys; text = open(sys.argv[1], encoding=\"utf-8\").read(); collections.Counter(re.findall(r\"\\w+\", text.lower()))'"
gawk_words="LC_ALL=C.UTF-8 gawk '{for(i=1;i<=NF;i++) c[tolower(\$i)]++}'"

# unicode_rows LABEL FILE: the word count, sentence count and dictionary of
# --unicode on FILE, in turns with the Python one-liner and gawk.
unicode_rows() {
  local label=$1 file=$2 jobs=("cli:--unicode -w $2" "cli:--unicode -s $2" "cli:--unicode -d --format=tsv $2") python=-1 gawk=-1
  if have python3; then python=${#jobs[@]}; jobs+=("peer:$python_words $file"); fi
  if have gawk; then gawk=${#jobs[@]}; jobs+=("peer:$gawk_words $file"); fi
  alternate "${jobs[@]}"
  local i name needed
  for i in 0 1 2; do
    name=("$label: textan --unicode -w" "$label: textan --unicode -s" "$label: textan --unicode -d --format=tsv")
    needed=1.5
    ((i == 1)) && needed=1
    if ((python >= 0)); then
      row "${name[i]}" "$(times_of $i)" "${peaks[i]}" "Python Counter(re.findall)" "$(times_of $python)" \
          "${needed}x Python" "$(at_least "$needed" "${medians[python]}" "${medians[i]}")"
    else
      row "${name[i]}" "$(times_of $i)" "${peaks[i]}" "python3 (missing)" "-" "${needed}x Python" "?"
    fi
    if ((i != 1 && gawk >= 0)); then
      row "" "${medians[i]}" "" "gawk word frequencies" "$(times_of $gawk)" "1.5x gawk" \
          "$(at_least 1.5 "${medians[gawk]}" "${medians[i]}")"
    fi
  done
}

# unicode_jobs_rows LABEL FILE: --unicode's word count, sentence count and
# dictionary with the default threads beside -j 1, in turns, their time over
# that of -j 1 in the ratio's place; no slower than -j 1 is the target.
unicode_jobs_rows() {
  local label=$1 file=$2 i analyses=("-w" "-s" "-d --format=tsv") jobs=()
  for i in 0 1 2; do jobs+=("cli:--unicode ${analyses[i]} -j 1 $file" "cli:--unicode ${analyses[i]} $file"); done
  alternate "${jobs[@]}"
  for i in 0 1 2; do
    row "$label: textan --unicode ${analyses[i]}, default jobs (${processors} processors)" "$(times_of $((2 * i + 1)))" \
        "${peaks[2 * i + 1]}" "textan --unicode ${analyses[i]} -j 1" "$(times_of $((2 * i)))" "at most 1x -j 1" \
        "$(no_more "${medians[2 * i]}" "${medians[2 * i + 1]}")" \
        "$(awk -v p="${medians[2 * i + 1]}" -v o="${medians[2 * i]}" 'BEGIN { printf "%.2fx -j 1", (o > 0 ? p / o : 0) }')"
  done
}

# letters_rows LABEL FILE: the reader's word rule and the character
# frequencies on FILE, in turns with the plain dictionary of the command line:
# --letters -d at most 1.5 times -d, --chars and --letters --chars at most
# half of it.
letters_rows() {
  local label=$1 file=$2
  alternate -m "$build_runs" "cli:-d $file" "cli:--letters -d $file" "cli:--chars $file" "cli:--letters --chars $file"
  local plain=${medians[0]} i limit
  row "$label: textan -d" "$(times_of 0)" "${peaks[0]}" "-" "-" "" ""
  local names=("" "$label: textan --letters -d" "$label: textan --chars" "$label: textan --letters --chars")
  for i in 1 2 3; do
    limit=$(awk -v p="$plain" -v f="$([[ $i == 1 ]] && echo 1.5 || echo 0.5)" 'BEGIN { print p * f }')
    row "${names[i]}" "$(times_of $i)" "${peaks[i]}" "textan -d" "$(times_of 0)" \
        "at most $([[ $i == 1 ]] && echo 1.5 || echo 0.5)x textan -d" "$(no_more "$limit" "${medians[i]}")" \
        "$(awk -v t="${medians[i]}" -v p="$plain" 'BEGIN { printf "%.2fx -d", (p > 0 ? t / p : 0) }')"
  done
}

# sequence_rows LABEL FILE: the n-grams, the concordance and the keywords on
# FILE, in turns with the plain dictionary and the word count of the command
# line: --ngrams=2 and 3 at most 2 times -d, --kwic at most the word count's
# time and a half (it reads the text as it comes, as -w does), --keywords
# against the same text once, to set the figures' cost beside -d's.
sequence_rows() {
  local label=$1 file=$2
  alternate -m "$build_runs" "cli:-d $file" "cli:-w $file" "cli:--ngrams=2 $file" "cli:--ngrams=3 $file" \
    "cli:--kwic=lord --format=tsv $file" "cli:--keywords --reference=$file $file"
  local plain=${medians[0]} words=${medians[1]}
  row "$label: textan -d" "$(times_of 0)" "${peaks[0]}" "-" "-" "" ""
  row "$label: textan -w" "$(times_of 1)" "${peaks[1]}" "-" "-" "" ""
  local names=("" "" "$label: textan --ngrams=2" "$label: textan --ngrams=3")
  for i in 2 3; do
    row "${names[i]}" "$(times_of $i)" "${peaks[i]}" "textan -d" "$(times_of 0)" "at most 2x textan -d" \
        "$(no_more "$(awk -v p="$plain" 'BEGIN { print 2 * p }')" "${medians[i]}")" \
        "$(awk -v t="${medians[i]}" -v p="$plain" 'BEGIN { printf "%.2fx -d", (p > 0 ? t / p : 0) }')"
  done
  row "$label: textan --kwic=lord" "$(times_of 4)" "${peaks[4]}" "textan -w" "$(times_of 1)" "at most 1.5x textan -w" \
      "$(no_more "$(awk -v w="$words" 'BEGIN { print 1.5 * w }')" "${medians[4]}")" \
      "$(awk -v t="${medians[4]}" -v w="$words" 'BEGIN { printf "%.2fx -w", (w > 0 ? t / w : 0) }')"
  row "$label: textan --keywords" "$(times_of 5)" "${peaks[5]}" "textan -d" "$(times_of 0)" "" "" \
      "$(awk -v t="${medians[5]}" -v p="$plain" 'BEGIN { printf "%.2fx -d", (p > 0 ? t / p : 0) }')"
}

# html_rows LABEL FILES: the HTML report beside the two analyses whose figures
# it shows, --summary and -d by the same word rule, in turns: at most 1.2
# times their sum; and the page's size. FILES is one or more names without
# blanks, split where they are used.
html_rows() {
  local label=$1 file=$2
  alternate -m "$build_runs" "cli:--html $file" "cli:--letters --summary $file" "cli:--letters -d $file"
  local both limit bytes
  both=$(awk -v a="${medians[1]}" -v b="${medians[2]}" 'BEGIN { print a + b }')
  limit=$(awk -v b="$both" 'BEGIN { print b * 1.2 }')
  # shellcheck disable=SC2086
  bytes=$(cd "$scratch" && "$textan" --html $file | wc -c)
  row "$label: textan --html ($((bytes / 1024)) KiB)" "$(times_of 0)" "${peaks[0]}" "--letters --summary" "$(times_of 1)" \
      "at most 1.2x --summary + -d" "$(no_more "$limit" "${medians[0]}")" \
      "$(awk -v t="${medians[0]}" -v b="$both" 'BEGIN { printf "%.2fx both", (b > 0 ? t / b : 0) }')"
  row "" "${medians[0]}" "" "--letters -d" "$(times_of 2)" "" ""
}

# The command line's table, textan -d --sort=count-desc --format=tsv FILE, as
# the tools make it: "count<TAB>word" by count, most frequent first, the words
# split at textan's separators and folded to lower case. The pipeline's lines
# are "count word" after blanks, which is the same table to a reader.
tsv_pipeline() { echo "tr -s '\\t\\n !(),./:;?[\\\\]{}' '\\n' < $1 | tr A-Z a-z | sort | uniq -c | sort -rn"; }
cat > "$scratch/tsv.awk" <<'AWK'
BEGIN { FS = "[][\t\n !(),./:;?{}\\\\]+" }
{ for (i = 1; i <= NF; i++) if ($i != "") c[tolower($i)]++ }
END { for (w in c) print c[w] "\t" w }
AWK
tsv_mawk() { echo "mawk -f tsv.awk $1 | sort -k1,1nr"; }
# no_more LIMIT TIME: "met" when TIME is at most LIMIT, give or take the 5 %
# by which two runs of one program differ here.
no_more() { awk -v limit="$1" -v t="$2" 'BEGIN { print (t <= 1.05 * limit ? "met" : "NOT met") }'; }

# jobs_row LABEL FILES [TARGET]: the command line's build with its default
# threads, one a processor, beside -j 1, its time over that of -j 1 in the
# ratio's place, to be at most TARGET (as a fraction of -j 1's time) where one
# is given and the machine has at least 8 processors; then -j 2 beside -j 1
# on two processors, to be at most 0.65, where taskset can hold textan to
# two (the default there is one thread for one text, two for a corpus).
jobs_row() {
  local label=$1 files=$2 target=${3:-} jobs verdict
  jobs=("cli:-d -j 1 --format=tsv $files" "cli:-d --format=tsv $files")
  ((two_processors)) && jobs+=("cli@$two_cpus:-d -j 1 --format=tsv $files" "cli@$two_cpus:-d -j 2 --format=tsv $files")
  alternate -m "$build_runs" "${jobs[@]}"
  verdict=""
  [[ -n $target ]] && ((processors >= 8)) && verdict=$(no_more "$(awk -v o="${medians[0]}" -v t="$target" 'BEGIN { print o * t }')" "${medians[1]}")
  row "$label: textan -d, default jobs (${processors} processors)" "$(times_of 1)" "${peaks[1]}" "textan -d -j 1" "$(times_of 0)" \
      "${target:+at most ${target}x -j 1}" "$verdict" "$(awk -v p="${medians[1]}" -v o="${medians[0]}" 'BEGIN { printf "%.2fx -j 1", (o > 0 ? p / o : 0) }')"
  if ((two_processors)); then
    row "$label: textan -d -j 2 (2 processors)" "$(times_of 3)" "${peaks[3]}" "textan -d -j 1, 2 processors" "$(times_of 2)" \
        "${target:+at most 0.65x -j 1}" "${target:+$(no_more "$(awk -v o="${medians[2]}" 'BEGIN { print o * 0.65 }')" "${medians[3]}")}" \
        "$(awk -v p="${medians[3]}" -v o="${medians[2]}" 'BEGIN { printf "%.2fx -j 1", (o > 0 ? p / o : 0) }')"
  fi
}

# command_line_rows LABEL FILE [TARGET]: textan's command line on FILE beside the
# menu's commands on it and beside the peers. -w against command 3, -d against
# command 5 (what -d adds is the writing of the dictionary, to /dev/null), and
# -d -o against commands 5 and 6, which write the same file the same way
# (--format=file, the menu's form, in both);
# then the TSV table beside the pipeline and mawk that make it.
command_line_rows() {
  local label=$1 file=$2
  session "cli_menu3.in" "$file" 3
  session "cli_menu5.in" "$file" 5
  session "cli_menu56.in" "$file" 5 6 menu.dic
  if have wc; then
    alternate "cli:-w $file" textan:cli_menu3.in "peer:wc -w $file"
    row "$label: textan -w FILE" "$(times_of 0)" "${peaks[0]}" "menu: 3" "$(times_of 1)" "at most the menu's 3" \
        "$(no_more "${medians[1]}" "${medians[0]}")"
    row "" "${medians[0]}" "" "wc -w" "$(times_of 2)" "" ""
  fi
  alternate -m "$build_runs" "cli:-d --format=file $file" textan:cli_menu5.in "cli:-d --format=file -o cli.dic $file" \
    textan:cli_menu56.in
  row "$label: textan -d FILE" "$(times_of 0)" "${peaks[0]}" "menu: 5" "$(times_of 1)" \
      "at most the menu's 5 and the writing" "$(awk -v c="${medians[0]}" -v m="${medians[1]}" 'BEGIN { printf "%+.4f s", c - m }')"
  row "$label: textan -d -o FILE" "$(times_of 2)" "${peaks[2]}" "menu: 5, 6" "$(times_of 3)" "at most the menu's 5 and 6" \
      "$(no_more "${medians[3]}" "${medians[2]}")"
  jobs_row "$label" "$file" "${3:-}"
  local jobs=("cli:-d --sort=count-desc --format=tsv $file") peers=()
  if have sort && have uniq && have tr; then jobs+=("peer:$(tsv_pipeline "$file")"); peers+=("tr \\| sort \\| uniq -c \\| sort -rn"); fi
  if have mawk && have sort; then jobs+=("peer:$(tsv_mawk "$file")"); peers+=("mawk \\| sort -rn"); fi
  alternate -m "$build_runs" "${jobs[@]}"
  local cell="$label: textan -d --sort=count-desc --format=tsv" peak=${peaks[0]} times i
  times=$(times_of 0)
  ((${#peers[@]} == 0)) && row "$cell" "$times" "$peak" "-" "-" "" ""
  for ((i = 0; i < ${#peers[@]}; i++)); do
    row "$cell" "$times" "$peak" "${peers[i]}" "$(times_of $((i + 1)))" "" ""
    cell=""
    peak=""
    times=${medians[0]}
  done
}

# build_rows LABEL: times textan's job build_jobs[0], a dictionary build, at
# least $build_runs times in turns with its peers build_jobs[1...], and adds a
# row for each peer, described in build_peers[i - 1] as "NAME;TARGET;RATIO",
# where the verdict is that the peer takes at least RATIO times textan's
# median (no RATIO: no verdict). Leaves the times as alternate sets them.
build_rows() {
  local label=$1 peak_cell i name target needed verdict
  alternate -m "$build_runs" "${build_jobs[@]}"
  peak_cell=${peaks[0]}
  local textan_times
  textan_times=$(times_of 0)
  if ((${#build_peers[@]} == 0)); then row "$label" "$textan_times" "$peak_cell" "-" "-" "" ""; fi
  for ((i = 0; i < ${#build_peers[@]}; i++)); do
    IFS=';' read -r name target needed <<< "${build_peers[i]}"
    verdict=""
    [[ -n $needed ]] && verdict=$(at_least "$needed" "${medians[i + 1]}" "${medians[0]}")
    row "$label" "$textan_times" "$peak_cell" "$name" "$(times_of $((i + 1)))" "$target" "$verdict"
    label=""
    peak_cell=""
    textan_times=${medians[0]}
  done
}

# BENCH_ONLY=corpus leaves out everything from here to the corpus (not
# indented, to keep the sections as they read alone).
if [[ -z $only ]]; then
# ---------------------------------------------------------------- the book
if ((have_book)); then
  book_mb=$(awk -v b="$(stat -c %s book.txt)" 'BEGIN { printf "%.0f", b / 1e6 }')
  for command in 2 3 4 5; do session "book$command.in" book.txt "$command"; done
  if have wc; then
    alternate textan:book3.in 'peer:wc -w book.txt'
    row "book ${book_mb} MB: word count (3)" "$(times_of 0)" "${peaks[0]}" "wc -w" "$(times_of 1)" "10x wc -w" \
        "$(at_least 10 "${medians[1]}" "${medians[0]}")"
    alternate textan:book4.in 'peer:wc -w book.txt' 'peer:wc -l book.txt'
    row "book: sentence count (4)" "$(times_of 0)" "${peaks[0]}" "wc -w" "$(times_of 1)" "10x wc -w" \
        "$(at_least 10 "${medians[1]}" "${medians[0]}")"
    row "" "${medians[0]}" "" "wc -l" "$(times_of 2)" "" ""
    alternate textan:book2.in 'peer:wc -w book.txt'
    row "book: character report (2)" "$(times_of 0)" "${peaks[0]}" "wc -w" "$(times_of 1)" "5x wc -w" \
        "$(at_least 5 "${medians[1]}" "${medians[0]}")"
  fi
  build_jobs=(textan:book5.in)
  build_peers=()
  if have wc; then build_jobs+=('peer:wc -w book.txt'); build_peers+=("wc -w;2x wc -w;2"); fi
  if have mawk; then build_jobs+=("peer:$mawk_words book.txt"); build_peers+=("mawk word frequencies;10x mawk;10"); fi
  if have sort && have uniq; then
    [[ book.words -nt book.txt ]] || words_of book.txt book.words
    build_jobs+=('peer:sort book.words | uniq -c > /dev/null')
    build_peers+=("sort \\| uniq -c;;")
  fi
  build_rows "book: dictionary build (5)"
  command_line_rows "book" book.txt 0.35

  unicode_rows "book" book.txt
  unicode_jobs_rows "book" book.txt
  letters_rows "book" book.txt
  sequence_rows "book" book.txt
  html_rows "book" book.txt

  # The same text typed at the keyboard: replies 1 and 1, the command, then
  # the text, piped in; compared with the same command on the file.
  for command in 3 5; do
    printf '%s\n' 1 1 "$command" > "keys$command.in"
    least=()
    [[ $command == 5 ]] && least=(-m "$build_runs")
    alternate "${least[@]}" "textan:book$command.in" "textan:keys$command.in,book.txt"
    row "book piped as keyboard text ($command)" "$(times_of 1)" "${peaks[1]}" "textan on the file" "$(times_of 0)" \
        "piped at most 1.5x the file" \
        "$(awk -v k="${medians[1]}" -v f="${medians[0]}" 'BEGIN { print (k <= 1.5 * f ? "met" : "NOT met") }')" \
        "piped $(awk -v k="${medians[1]}" -v f="${medians[0]}" 'BEGIN { printf "%.2fx", (f > 0 ? k / f : 0) }') the file"
  done
fi

# ---------------------------------------------------------------- the Bulgarian book
# Two bytes a letter, so most words are 16 bytes or longer. The peers count
# bytes (LC_ALL=C): mawk's tolower folds no Cyrillic letter, and wc -w counts
# no word made of letters alone, but both read every byte as they do on any
# text, so they are beside textan for their speed.
if ((have_bulgarian)); then
  bulgarian_mb=$(awk -v b="$(stat -c %s bulgarian.txt)" 'BEGIN { printf "%.0f", b / 1e6 }')
  for command in 3 5; do session "bulgarian$command.in" bulgarian.txt "$command"; done
  if have wc; then
    alternate textan:bulgarian3.in 'peer:wc -w bulgarian.txt'
    row "Bulgarian book ${bulgarian_mb} MB, UTF-8: word count (3)" "$(times_of 0)" "${peaks[0]}" "wc -w" "$(times_of 1)" "" ""
  fi
  build_jobs=(textan:bulgarian5.in)
  build_peers=()
  if have wc; then build_jobs+=('peer:wc -w bulgarian.txt'); build_peers+=("wc -w;1x wc -w;1"); fi
  if have mawk; then build_jobs+=("peer:$mawk_words bulgarian.txt"); build_peers+=("mawk word frequencies;;"); fi
  build_rows "Bulgarian book: dictionary build (5)"
  # The same book after a first word that holds a stray byte (a Latin-1
  # "Café"), which says Windows-1251 where the whole text says UTF-8, beside
  # the book after "Cafe": the build takes about the same time and memory.
  if [[ ! stray.txt -nt bulgarian.txt || ! clean.txt -nt bulgarian.txt ]]; then
    { printf 'Caf\xe9 '; cat bulgarian.txt; } > stray.txt
    { printf 'Cafe '; cat bulgarian.txt; } > clean.txt
  fi
  session stray5.in stray.txt 5
  session clean5.in clean.txt 5
  alternate -m "$build_runs" textan:clean5.in textan:stray5.in
  row "Bulgarian book after a first word with a stray byte: build (5)" "$(times_of 1)" "${peaks[1]}" \
      "the same after one without" "$(times_of 0)" "at most 1.3x its time and peak" \
      "$(awk -v t="${medians[1]}" -v c="${medians[0]}" -v p="${peaks[1]}" -v q="${peaks[0]}" \
           'BEGIN { print (t <= 1.3 * c && p <= 1.3 * q ? "met" : "NOT met") }')" \
      "$(awk -v t="${medians[1]}" -v c="${medians[0]}" -v p="${peaks[1]}" -v q="${peaks[0]}" \
           'BEGIN { printf "%.2fx the time, %.2fx the peak", (c > 0 ? t / c : 0), (q > 0 ? p / q : 0) }')"
  jobs_row "Bulgarian book" bulgarian.txt 0.35
  unicode_rows "Bulgarian book" bulgarian.txt
  unicode_jobs_rows "Bulgarian book" bulgarian.txt
  letters_rows "Bulgarian book" bulgarian.txt
  html_rows "Bulgarian book" bulgarian.txt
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

build_jobs=(textan:vocab5.in)
build_peers=()
if have wc; then build_jobs+=('peer:wc -w vocab.txt'); build_peers+=("wc -w;0.5x wc -w;0.5"); fi
if have mawk; then build_jobs+=("peer:$mawk_words vocab.txt"); build_peers+=("mawk word frequencies;;"); fi
build_rows "$label: build (5)"
row "vocabulary: build (5), ${run_counts[0]} runs" "$(times_of 0)" "-" "-" "-" "slowest at most 1.25x the fastest" \
    "$(awk -v f="${fastest[0]}" -v s="${slowest[0]}" 'BEGIN { print (s <= 1.25 * f ? "met" : "NOT met") }')" "-"
# A shared machine slows every program for seconds at a time, wc -w as much
# as textan. Each round runs textan and then wc -w at once, so textan's time
# over wc -w's in the same round leaves the machine out: its spread is the
# program's own.
if have wc; then
  read -r _ ratio_fastest ratio_slowest <<< "$(stats_of "${ratios[@]}")"
  row "vocabulary: build (5) over wc -w in the same round" \
      "$(stats_of "${ratios[@]}" | awk '{ printf "%.2fx %.2fx %.2fx", $1, $2, $3 }')" "-" "-" "-" \
      "slowest at most 1.25x the fastest" \
      "$(awk -v f="$ratio_fastest" -v s="$ratio_slowest" 'BEGIN { print (s <= 1.25 * f ? "met" : "NOT met") }')" "-"
fi
# A process stays on the processor it starts on, and on a shared machine the
# processors need not run at one speed: pinned to each in turn, textan and
# wc -w show how far apart they are, and how steady the build is on one.
if have taskset && have wc && (($(nproc) > 1)); then
  alternate -m "$build_runs" textan@0:vocab5.in 'peer:taskset -c 0 wc -w vocab.txt' \
      textan@1:vocab5.in 'peer:taskset -c 1 wc -w vocab.txt'
  for cpu in 0 1; do
    row "vocabulary: build (5) on processor $cpu alone" "$(times_of $((2 * cpu)))" "-" "wc -w on it" \
        "$(times_of $((2 * cpu + 1)))" "slowest at most 1.25x the fastest" \
        "$(awk -v f="${fastest[2 * cpu]}" -v s="${slowest[2 * cpu]}" 'BEGIN { print (s <= 1.25 * f ? "met" : "NOT met") }')"
  done
fi
# per_command [LESS]: the median, fastest and slowest of the round-by-round
# differences, each divided by $repeat, less LESS; marked as worked out.
per_command() {
  local values=() difference
  for difference in "${differences[@]}"; do
    values+=("$(awk -v d="$difference" -v n="$repeat" -v less="${1:-0}" 'BEGIN { printf "%.4f", (n > 0 ? d / n : 0) - less }')")
  done
  echo "$(stats_of "${values[@]}") -"
}
by_count=()
by_word=()
if have sort; then
  by_count=("peer:sort -s -k2,2nr vocab.entries > /dev/null")
  by_word=("peer:sort -s -k1,1 vocab.entries > /dev/null")
fi
alternate textan:vocab5.in textan:vocab_counts.in "${by_count[@]}"
sort8=$(per_command)
if have sort; then
  row "vocabulary: sort by count (8), each" "$sort8" "-" "sort -s -k2,2nr" "$(times_of 2)" "1x sort -s" \
      "$(at_least 1 "${medians[2]}" "${sort8%% *}")"
else
  row "vocabulary: sort by count (8), each" "$sort8" "-" "sort (missing)" "-" "1x sort -s" "?"
fi
alternate textan:vocab5.in textan:vocab_alphabetical.in "${by_word[@]}"
sort7=$(per_command "${sort8%% *}")
if have sort; then
  row "vocabulary: sort alphabetically (7), each" "$sort7" "-" "sort -s -k1,1" "$(times_of 2)" "1x sort -s" \
      "$(at_least 1 "${medians[2]}" "${sort7%% *}")"
else
  row "vocabulary: sort alphabetically (7), each" "$sort7" "-" "sort (missing)" "-" "1x sort -s" "?"
fi
alternate textan:vocab5.in textan:vocab_saves.in
row "vocabulary: save (6), each" "$(per_command)" "-" "-" "-" "" ""
# The session on one thread a processor, and held to processor 0, which
# builds on one thread: the budget is one thread's, and the threads' peak is
# to be at most twice it.
alternate textan:vocab5876.in textan@0:vocab5876.in
t_all=${medians[0]}
peak_threads=${peaks[0]}
peak_all=${peaks[1]}
row "vocabulary: 5, 8, 7 and 6 in one session" "$(times_of 0)" "$peak_threads" "-" "-" "within 5 s" "$(within 5 "$t_all")"
threads_verdict="(full size only)"
[[ $size == full ]] && threads_verdict=$(awk -v p="$peak_threads" -v o="$peak_all" 'BEGIN { print (p <= 2 * o ? "met" : "NOT met") }')
row "vocabulary: peak memory (5, 8, 7, 6), default jobs" "-" "$peak_threads" "on one thread" "-" "at most 2x one thread's" \
    "$threads_verdict" \
    "$(awk -v p="$peak_threads" -v o="$peak_all" 'BEGIN { printf "%.2fx the peak", (o > 0 ? p / o : 0) }')"
# The budget is meant for the full size; on the small inputs the program's own
# couple of MiB outweigh it.
memory_verdict="(full size only)"
[[ $size == full ]] && memory_verdict=$(awk -v p="$peak_all" -v b="$budget_kib" 'BEGIN { print (p <= b ? "met" : "NOT met") }')
row "vocabulary: peak memory (5, 8, 7, 6), one thread" "-" "$peak_all" "budget $(awk -v b="$budget_kib" 'BEGIN { printf "%.1f MiB", b / 1024 }')" "-" \
    "3 x word bytes + 64 per entry" "$memory_verdict"
command_line_rows "vocabulary" vocab.txt 0.5
fi

# ---------------------------------------------------------------- a corpus
# The book, the Bulgarian book and the vocabulary, each cut into 311 files at
# any byte (split -n), three times over (once for BENCH_SIZE=small): 2,799
# files of about 900 MB. The build with the default jobs beside -j 1 and
# beside -w, which reads every byte once; its files are shared out among
# the threads and their dictionaries merged on them; then the corpus's own
# options.
if ((have_book && have_bulgarian)) && have split; then
  corpus_copies=3
  [[ $size == small ]] && corpus_copies=1
  corpus_id="$corpus_copies $(stat -c %s book.txt bulgarian.txt vocab.txt | tr '\n' ' ')"
  if [[ ! -d corpus || "$(cat corpus.id 2>/dev/null)" != "$corpus_id" ]]; then
    rm -rf corpus
    mkdir corpus
    for ((c = 0; c < corpus_copies; c++)); do
      for f in book bulgarian vocab; do split -n 311 -d -a 3 "$f.txt" "corpus/$c-$f-"; done
    done
    echo "$corpus_id" > corpus.id
  fi
  corpus_files=$(cd corpus && printf 'corpus/%s ' *)
  corpus_label="corpus of $(ls corpus | wc -l) files, $(du -sm corpus/ | cut -f1) MB"
  jobs_row "$corpus_label" "$corpus_files" 0.2
  alternate -m "$build_runs" "cli:-d --format=tsv $corpus_files" "cli:-w $corpus_files"
  row "$corpus_label: textan -d, default jobs" "$(times_of 0)" "${peaks[0]}" "textan -w" "$(times_of 1)" \
      "at most 5x textan -w" "$(no_more "$(awk -v w="${medians[1]}" 'BEGIN { print 5 * w }')" "${medians[0]}")"
  # The dictionary with its range and each file's own beside the plain one,
  # and the merge of 20 shards' dictionaries (the files in order, cut into
  # 20 runs of -d --range) beside the build of the whole. The shards are made
  # again when the corpus or the program changes.
  shards_id="$corpus_id $(cksum < "$textan")"
  mapfile -t corpus_names < <(find corpus -type f | LC_ALL=C sort)
  shard_names=()
  for ((k = 0; k < 20; k++)); do shard_names+=("shards/$k.tsv"); done
  if [[ ! -d shards || "$(cat shards.id 2>/dev/null)" != "$shards_id" ]]; then
    rm -rf shards
    mkdir shards
    for ((k = 0; k < 20; k++)); do
      from=$((k * ${#corpus_names[@]} / 20)) to=$(((k + 1) * ${#corpus_names[@]} / 20))
      : > "shards/$k.tsv"
      ((to > from)) && "$textan" -d --range --format=tsv "${corpus_names[@]:from:to-from}" > "shards/$k.tsv"
    done
    echo "$shards_id" > shards.id
  fi
  alternate -m "$build_runs" "cli:-d --format=tsv corpus" "cli:-d --range --format=tsv corpus" \
      "cli:-d --per-file --format=tsv corpus" "cli:--merge --range --format=tsv ${shard_names[*]}"
  for i in 1 2; do
    option=$( ((i == 1)) && echo --range || echo --per-file)
    row "$corpus_label: textan -d $option" "$(times_of $i)" "${peaks[i]}" "textan -d" "$(times_of 0)" \
        "at most 1.3x textan -d" "$(awk -v t="${medians[i]}" -v d="${medians[0]}" 'BEGIN { print (t <= 1.3 * d ? "met" : "NOT met") }')" \
        "$(awk -v t="${medians[i]}" -v d="${medians[0]}" 'BEGIN { printf "%.2fx -d", (d > 0 ? t / d : 0) }')"
  done
  row "$corpus_label: textan --merge of 20 shards" "$(times_of 3)" "${peaks[3]}" "textan -d" "$(times_of 0)" \
      "at most 0.3x textan -d" "$(awk -v t="${medians[3]}" -v d="${medians[0]}" 'BEGIN { print (t <= 0.3 * d ? "met" : "NOT met") }')" \
      "$(awk -v t="${medians[3]}" -v d="${medians[0]}" 'BEGIN { printf "%.2fx -d", (d > 0 ? t / d : 0) }')"
  html_rows "$corpus_label" "$corpus_files"
fi

if [[ -z $only ]]; then
# ---------------------------------------------------------------- the extremes
big_mb=$(awk -v b="$big_bytes" 'BEGIN { printf "%.0f", b / 1e6 }')
for command in 5 2 3 4; do session "word$command.in" word.txt "$command"; done
for command in 3 5; do session "seps$command.in" seps.txt "$command"; done
wc_peer=()
have wc && wc_peer=('peer:wc -w word.txt')
alternate -m "$build_runs" textan:word5.in textan:word2.in textan:word3.in textan:word4.in "${wc_peer[@]}"
i=0
for command in 5 2 3 4; do
  if have wc; then
    row "one ${big_mb} MB word ($command)" "$(times_of $i)" "${peaks[i]}" "wc -w" "$(times_of 4)" "under 2 s" "$(within 2 "${medians[i]}")"
  else
    row "one ${big_mb} MB word ($command)" "$(times_of $i)" "${peaks[i]}" "-" "-" "under 2 s" "$(within 2 "${medians[i]}")"
  fi
  i=$((i + 1))
done
have wc && wc_peer=('peer:wc -w seps.txt')
alternate -m "$build_runs" textan:seps3.in textan:seps5.in "${wc_peer[@]}"
for i in 0 1; do
  command=$((i == 0 ? 3 : 5))
  if have wc; then
    row "${big_mb} MB of separators ($command)" "$(times_of $i)" "${peaks[i]}" "wc -w" "$(times_of 2)" "" ""
  else
    row "${big_mb} MB of separators ($command)" "$(times_of $i)" "${peaks[i]}" "-" "-" "" ""
  fi
done

# ---------------------------------------------------------------- words made to collide
# 250,000 distinct words of 152 letters that all share the hash the index had
# with a fixed seed, beside random words of the same shape: with its hash keyed
# in every run, the build takes as long on either (the fixed hash took minutes).
collide_words=250000 collide_chunks=19
for kind in colliding random; do
  if [[ ! -s $kind.txt || "$(cat $kind.id 2>/dev/null)" != "$collide_words $collide_chunks" ]]; then
    "$tool" words $kind.txt $kind "$collide_words" "$collide_chunks"
    echo "$collide_words $collide_chunks" > $kind.id
  fi
  session "${kind}5.in" $kind.txt 5
done
alternate -m "$build_runs" textan:colliding5.in textan:random5.in
row "250k words made to collide under a fixed seed: build (5)" "$(times_of 0)" "${peaks[0]}" \
    "textan, random words" "$(times_of 1)" "within 2x of random words" \
    "$(awk -v c="${medians[0]}" -v r="${medians[1]}" 'BEGIN { print (c <= 2 * r ? "met" : "NOT met") }')"
fi

# ---------------------------------------------------------------- the table
echo
echo "textan $(git -C "$root" describe --always --dirty 2>/dev/null || echo '?'), BENCH_SIZE=$size, $runs runs after a warm-up (a build, command 5, $build_runs), textan and its peers in turns (twice as many runs when all take under 0.2 s, 3 for a run over 2 s but a build's)"
echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr); address-space randomisation $randomisation (2 is on)"
echo "textan's environment: ${user_environment[*]}"
[[ $size == small ]] && echo "The targets are meant for BENCH_SIZE=full; on the small inputs start-up and noise weigh more."
for warning in "${warnings[@]}"; do echo "$warning"; done
echo
echo "| case (command) | textan median s | fastest s | slowest s | spread | textan peak MiB | peer | peer median s | peer spread | peer / textan | target | |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"
printf '%s\n' "${rows[@]}"
for peer in "${missing[@]}"; do echo "Missing: $peer"; done
