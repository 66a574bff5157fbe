# The two commands of the quick start, and a few more.
#
#   make             builds the program alone, in build-release
#   make run         builds it and starts it
#   make test        installs the Debian packages the tests need, builds the
#                    program and every test (in build) and runs them
#   make install     installs build-release's program and manual page under
#                    PREFIX (/usr/local), inside DESTDIR when that is set
#   make uninstall   removes what make install with the same PREFIX and
#                    DESTDIR installed
#   make package     the Debian package, build-release/textan_<version>_<arch>.deb
#   make pot         po/textan.pot afresh from the texts marked for translation
#   make man-po      po/man/*.po brought up to date with textan.1
#   make cross-test  builds the program and its tests for i686, armhf and
#                    arm64 with Debian's cross compilers (in build-<arch>) and
#                    runs the tests through qemu-user; make cross-test-armhf
#                    does one of them
#   make clean       removes every build directory
#
# CMAKE_FLAGS are added to each configure step (for example
# CMAKE_FLAGS=-DCMAKE_CXX_COMPILER=clang++-14). The builds run as many compile
# jobs at once as make -jN (or MAKEFLAGS=-jN) gives them, sharing its job
# slots; JOBS=N, when set, is the number instead; with neither, one job for
# each processor.
.PHONY: all release build run test install uninstall package pot man-po clean

PREFIX ?= /usr/local
DESTDIR ?=
CMAKE_FLAGS ?=
JOBS ?=

all: release

# What the build needs, each named with the Debian package that has it.
define check_build_tools
	@command -v cmake >/dev/null || { echo "textan: cmake is missing: install the Debian package cmake" >&2; exit 1; }
	@set -- $${CXX:-c++}; command -v "$$1" >/dev/null || { \
	  case $${1##*/} in \
	    clang++-[0-9]*) package=clang-$${1##*clang++-} ;; \
	    clang++) package=clang ;; \
	    g++-[0-9]*) package=$${1##*/} ;; \
	    g++ | c++) package=g++ ;; \
	    *) package= ;; \
	  esac; \
	  if [ -n "$$package" ]; then echo "textan: the C++ compiler $$1 is missing: install the Debian package $$package" >&2; \
	  else echo "textan: the C++ compiler $$1 is missing: install it, or name another in CXX" >&2; fi; \
	  exit 1; }
endef

# Configures with preset $(1). The stamp is written only once cmake has
# succeeded, so a configure step that failed is tried again by the next make;
# and while there is no stamp, the build directory holds no configuration
# that ever worked, so it starts afresh instead of keeping what the failed
# attempt cached (a compiler that was missing, say). Later changes to the
# CMakeLists.txt files make cmake --build configure again by itself.
define configure
	$(check_build_tools)
	if [ -f $@ ]; then cmake --preset $(1) $(CMAKE_FLAGS); else cmake --preset $(1) --fresh $(CMAKE_FLAGS); fi
	touch $@
endef

# A build directory that left a feature out, because its Debian package was
# not installed (its file left-out says which), is configured again before
# each build of preset $(1) in $(2), so that it has the feature as soon as the
# package is there.
define configure_again_if_lacking
	@if [ -s $(2)/left-out ]; then \
	  cmake --preset $(1) $(CMAKE_FLAGS) >$(2)/configure-again.log 2>&1 || { cat $(2)/configure-again.log; exit 1; }; \
	fi
endef

# The build of directory $(1). Its line starts with + so that make hands its
# job slots on to the make that cmake runs, and --parallel is given only
# without them: with make -jN or MAKEFLAGS=-jN none, with JOBS that many, and
# otherwise one job for each processor.
define build_in
	+cmake --build $(1) $(if $(JOBS),--parallel $(JOBS),$$(case " $$MAKEFLAGS" in (*" -j"*) ;; (*) echo --parallel "$$(nproc 2>/dev/null || echo 2)" ;; esac))
endef

# The program alone, without the tests: no GoogleTest needed.
build-release/configured: CMakePresets.json
	$(call configure,release)

release: build-release/configured
	$(call configure_again_if_lacking,release,build-release)
	$(call build_in,build-release)

# What the build left out stays on the screen, above the menu.
run: release
	@if [ -s build-release/left-out ]; then cat build-release/left-out >&2; fi
	./build-release/textan

# The program and every test, with warnings as errors.
build/configured: CMakePresets.json
	$(call configure,default)

build: build/configured
	$(call configure_again_if_lacking,default,build)
	$(call build_in,build)

test:
	bash tools/install-packages test
	$(MAKE) --no-print-directory build
	ctest --preset default

# cmake --install honours DESTDIR from the environment; a relative one is
# taken from here.
install: release
	DESTDIR="$(if $(DESTDIR),$(abspath $(DESTDIR)))" cmake --install build-release --prefix "$(PREFIX)"

# Builds nothing: tools/uninstall knows the installed files by name.
uninstall:
	DESTDIR="$(if $(DESTDIR),$(abspath $(DESTDIR)))" bash tools/uninstall "$(PREFIX)"

package: release
	@command -v dpkg-shlibdeps >/dev/null || { echo "textan: dpkg-shlibdeps is missing: install the Debian package dpkg-dev" >&2; exit 1; }
	@command -v file >/dev/null || { echo "textan: file is missing: install the Debian package file" >&2; exit 1; }
	cd build-release && cpack

pot: build-release/configured
	@command -v xgettext >/dev/null || { echo "textan: xgettext is missing: install the Debian package gettext" >&2; exit 1; }
	cmake --build --preset release --target pot

man-po: build-release/configured
	@command -v po4a-updatepo >/dev/null || { echo "textan: po4a-updatepo is missing: install the Debian package po4a" >&2; exit 1; }
	$(call configure_again_if_lacking,release,build-release)
	cmake --build build-release --target man-po

# Every build directory: those of the presets and of the scripts are all
# named build or build-<something>.
clean:
	rm -rf build build-*/

# The timing table beside wc, mawk and sort (BENCH_SIZE=small for a quick run),
# and the microbenchmarks of the inner loops; both build in build-bench.
.PHONY: bench microbench
build-bench/configured: CMakePresets.json
	$(call configure,bench)

bench: build-bench/configured
	cmake --build --preset bench
	bash bench/run.sh

microbench: build-bench/configured
	cmake --build --preset bench
	./build-bench/bench/micro_bench $(MICROBENCH_FLAGS)

# Every test again with the sanitizers (AddressSanitizer, LeakSanitizer,
# UndefinedBehaviorSanitizer), in build-asan; and each fuzz target for
# FUZZ_SECONDS seconds, in build-fuzz.
.PHONY: test-asan fuzz
FUZZ_SECONDS ?= 60

build-asan/configured: CMakePresets.json
	$(call configure,asan)

# The sanitizers write their reports to files, so that a report from a program
# that a test runs as a child process fails the run too.
test-asan: build-asan/configured
	cmake --build --preset asan
	rm -rf build-asan/sanitizer-reports && mkdir -p build-asan/sanitizer-reports
	status=0; ctest --preset asan || status=1; \
	if [ -n "$$(ls build-asan/sanitizer-reports)" ]; then cat build-asan/sanitizer-reports/*; status=1; fi; \
	exit $$status

# The tests of the threaded builds (the unit tests PartSize.*, UnicodeParts.*
# and the failed allocations of --unicode on threads, the end-to-end Jobs.*)
# under ThreadSanitizer, in build-tsan; a report fails the run.
.PHONY: test-tsan
build-tsan/configured: CMakePresets.json
	$(call configure,tsan)

test-tsan: build-tsan/configured
	cmake --build --preset tsan --target textan unit_tests e2e_tests
	rm -rf build-tsan/sanitizer-reports && mkdir -p build-tsan/sanitizer-reports
	status=0; ctest --preset tsan || status=1; \
	if [ -n "$$(ls build-tsan/sanitizer-reports)" ]; then cat build-tsan/sanitizer-reports/*; status=1; fi; \
	exit $$status

fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

# The Windows build (MinGW-w64, in build-windows) and its tests under Wine:
# unit tests, the end-to-end sessions and the Windows console.
.PHONY: windows-test
windows-test: build
	bash tests/windows/run.sh

# The builds for other architectures, each with its tests run through
# qemu-user: the presets i686, armhf and arm64. make cross-test installs the
# packages of all three first; one of them alone expects its own (CI's list
# has those of armhf), and its configure step names what is missing.
.PHONY: cross-test
CROSS_ARCHITECTURES := i686 armhf arm64

$(CROSS_ARCHITECTURES:%=build-%/configured): build-%/configured: CMakePresets.json
	$(call configure,$*)

cross-test:
	bash tools/install-packages cross
	$(MAKE) --no-print-directory $(CROSS_ARCHITECTURES:%=cross-test-%)

.PHONY: $(CROSS_ARCHITECTURES:%=cross-test-%)
$(CROSS_ARCHITECTURES:%=cross-test-%): cross-test-%: build-%/configured
	$(call build_in,build-$*)
	ctest --preset $*
