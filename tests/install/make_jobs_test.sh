#!/usr/bin/env bash
# make shares its job slots with the build: under make -j2, and under
# MAKEFLAGS=-j2, the build that cmake runs has two jobs at once; JOBS=N is
# passed as --parallel N; with neither, one job for each processor. The
# Makefile runs in a scratch directory with a cmake of its own on PATH,
# whose build is a make of two jobs that each wait for the other to start.
# JOBS is checked by the arguments alone, and the caller's own JOBS (make
# test JOBS=6 exports it) is taken out of the environment.
#
#   make_jobs_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1

scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan_make_jobs_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/tree" "$scratch/tree/build" "$scratch/tree/build-release"
cp "$source_dir/Makefile" "$source_dir/CMakePresets.json" "$scratch/tree/"
# Two jobs that meet: each starts, then waits up to 20 s for the other.
cat >"$scratch/meet.mk" <<'MAKE'
all: a b
a b:
	@touch $@.started; for i in $$(seq 200); do [ -e $(if $(filter a,$@),b,a).started ] && exit 0; sleep 0.1; done; echo "$@ ran alone"; exit 1
MAKE
cat >"$scratch/bin/cmake" <<CMAKE
#!/bin/sh
# Configures nothing; builds by making meet.mk, logging its arguments, with
# --parallel N as cmake passes it on: make -jN.
[ "\$1" = --build ] || exit 0
echo "\$*" >>"$scratch/builds"
jobs=
[ "\$3" = --parallel ] && jobs=-j\$4
cd "$scratch" && rm -f a.started b.started && exec make -s \$jobs -f meet.mk
CMAKE
chmod +x "$scratch/bin/cmake"

failed=0
# LABEL | the environment and make arguments | the build's arguments | its two jobs meet
while IFS='|' read -r label command arguments meet; do
  rm -f "$scratch/builds"
  status=0
  (cd "$scratch/tree" && env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS -u JOBS PATH="$scratch/bin:$PATH" $command) \
    >"$scratch/out" 2>&1 || status=$?
  got=$(cat "$scratch/builds" 2>/dev/null || true)
  if [[ $got != "$arguments" ]]; then
    echo "$label: the build ran as 'cmake ${got:-(not at all)}', not 'cmake $arguments'"
    failed=1
  fi
  if [[ $meet == yes && $status -ne 0 ]]; then
    echo "$label: the build's two jobs did not run at once: $(cat "$scratch/out")"
    failed=1
  fi
done <<CASES
make -j2|make -s -j2 release|--build build-release|yes
MAKEFLAGS=-j2|env MAKEFLAGS=-j2 make -s release|--build build-release|yes
make -j2 test's build|make -s -j2 build|--build build|yes
JOBS=3|make -s release JOBS=3|--build build-release --parallel 3|yes
JOBS=3 beside -j2|make -s -j2 release JOBS=3|--build build-release --parallel 3|yes
make alone|make -s release|--build build-release --parallel $(nproc 2>/dev/null || echo 2)|yes
CASES
exit $failed
