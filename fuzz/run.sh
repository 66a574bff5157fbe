#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS seconds (default 60) from
# its seed corpus. New inputs go to build-fuzz/corpus, never into the
# repository; a crash leaves its input in build-fuzz/crashes and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(file_name menu_number text_reader dictionary session utf8 letters)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

status=0
for target in "${targets[@]}"; do
  work=build-fuzz/corpus/$target
  mkdir -p "$work" build-fuzz/crashes
  echo "== fuzz_$target for ${seconds}s"
  log=build-fuzz/fuzz_$target.log
  if build-fuzz/fuzz/fuzz_"$target" "$work" fuzz/corpus/"$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/crashes/"$target"- >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  else
    cat "$log"
    status=1
  fi
done
exit $status
