# The two commands of the quick start, and a few more.
.PHONY: all build run test clean bench microbench

all: build

build/CMakeCache.txt:
	cmake --preset default

build: build/CMakeCache.txt
	cmake --build --preset default

run: build
	./build/textan

test: build
	ctest --preset default

# The timing table beside wc, mawk and sort (BENCH_SIZE=small for a quick run),
# and the microbenchmarks of the inner loops; both build in build-bench.
build-bench/CMakeCache.txt:
	cmake --preset bench

bench: build-bench/CMakeCache.txt
	cmake --build --preset bench
	bash bench/run.sh

microbench: build-bench/CMakeCache.txt
	cmake --build --preset bench
	./build-bench/bench/micro_bench $(MICROBENCH_FLAGS)

clean:
	rm -rf build

# Every test again with the sanitizers (AddressSanitizer, LeakSanitizer,
# UndefinedBehaviorSanitizer), in build-asan; and each fuzz target for
# FUZZ_SECONDS seconds, in build-fuzz.
.PHONY: test-asan fuzz
FUZZ_SECONDS ?= 60

build-asan/CMakeCache.txt:
	cmake --preset asan

# The sanitizers write their reports to files, so that a report from a program
# that a test runs as a child process fails the run too.
test-asan: build-asan/CMakeCache.txt
	cmake --build --preset asan
	rm -rf build-asan/sanitizer-reports && mkdir -p build-asan/sanitizer-reports
	status=0; ctest --preset asan || status=1; \
	if [ -n "$$(ls build-asan/sanitizer-reports)" ]; then cat build-asan/sanitizer-reports/*; status=1; fi; \
	exit $$status

fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

# The Windows build (MinGW-w64, in build-windows) and its tests under Wine:
# unit tests, the end-to-end sessions and the Windows console.
.PHONY: windows-test
windows-test: build
	bash tests/windows/run.sh
