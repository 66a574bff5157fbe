#!/usr/bin/env bash
# The Debian source package in debian/, as a Debian builder uses it, in a
# scratch copy of this working tree (its tracked files and its new ones, no
# build), so that the tree stays as it was:
#
#  1. dpkg-buildpackage -us -uc -b builds textan_<version>_<arch>.deb with
#     Debian's build flags, without a compiler warning, and the program in it
#     is hardened and stripped;
#  2. lintian, down to the pedantic and the informational tags, finds nothing
#     but what debian/textan.lintian-overrides overrides;
#  3. the package has the same files, with the same owners and modes, and the
#     same description as the one make package builds (cpack in BUILD_DIR);
#  4. the autopkgtest's tests (debian/tests/control) pass on the program
#     unpacked from it.
#
#   source_package.sh BUILD_DIR
#
# It compiles the program once more, so it is a step of .ci/run rather than
# a test of make test. It exits with 77 where a tool or a build dependency
# is missing.
set -euo pipefail
build=$(realpath "${1:?usage: source_package.sh BUILD_DIR}")
cd "$(dirname "$0")/../.."
source_dir=$PWD
source tests/install/elf_checks.sh

for tool in dpkg-buildpackage dpkg-checkbuilddeps dh lintian cpack; do
  if ! command -v $tool >/dev/null; then
    echo "$tool is missing (Debian packages dpkg-dev, debhelper, lintian, cmake): skipped"
    exit 77
  fi
done
if ! missing=$(dpkg-checkbuilddeps 2>&1); then
  echo "the build dependencies are not all installed: $missing: skipped"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan_source_package_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/textan
mkdir "$tree"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
  [[ -e $file ]] && printf '%s\0' "$file"
done | tar --null -T - -cf - | tar -xf - -C "$tree"

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

echo "== dpkg-buildpackage -us -uc -b"
(cd "$tree" && dpkg-buildpackage -us -uc -b -jauto >"$scratch/build.log" 2>&1) || {
  tail -n 60 "$scratch/build.log"
  exit 1
}
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
deb=$scratch/textan_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "no $(basename "$deb") among: $(ls "$scratch")" >&2; exit 1; }
# Debian's flags reached the compiler, and it had no warning with them.
grep -q -- '-O2 -ffile-prefix-map=.*-fstack-protector-strong' "$scratch/build.log" ||
  fail "the compiler did not get dpkg-buildflags' flags"
! grep -E '(warning|error): ' "$scratch/build.log" || fail "the compiler warned with Debian's flags"
root=$scratch/root
dpkg -x "$deb" "$root"
check_installed_elf "$root/usr/bin/textan" || failed=1
check_hardening "$root/usr/bin/textan" || failed=1

echo "== lintian"
lintian --pedantic -I -E --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err" || true
grep -v 'running with root privileges is not recommended' "$scratch/lintian.err" || true
if grep -E '^[EWIPX]: ' "$scratch/lintian.log"; then
  fail "lintian found the tags above"
fi

echo "== the same files as make package"
(cd "$build" && cpack -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
cpack_deb=$(ls "$scratch"/cpack/textan_*.deb)
files() { dpkg-deb -c "$1" | awk '{print $1, $2, $6}' | sed 's|^\(d[^ ]* [^ ]*\) \./$|\1 .|' | grep -v ' \.$' | sort -k3; }
diff <(files "$cpack_deb") <(files "$deb") >"$scratch/files.diff" ||
  fail "make package (<) and dpkg-buildpackage (>) differ in their files: $(cat "$scratch/files.diff")"
for field in Package Version Section Priority Maintainer Description; do
  [[ $(dpkg-deb -f "$cpack_deb" "$field") == "$(dpkg-deb -f "$deb" "$field")" ]] ||
    fail "$field differs: $(dpkg-deb -f "$cpack_deb" "$field") / $(dpkg-deb -f "$deb" "$field")"
done

echo "== the autopkgtest's tests, on the program unpacked from the package"
for test in $(sed -n 's/^Tests: *//p' debian/tests/control); do
  mkdir "$scratch/autopkgtest-$test"
  if ! PATH=$root/usr/bin:$PATH AUTOPKGTEST_TMP=$scratch/autopkgtest-$test "debian/tests/$test"; then
    fail "the autopkgtest $test"
  fi
done
exit $failed
