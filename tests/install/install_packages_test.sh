#!/usr/bin/env bash
# tools/install-packages, with dpkg-query and apt-get replaced by stand-ins:
# nothing is installed when nothing is missing; what is missing is installed
# in one apt-get call; and when that cannot be done, the missing packages are
# named and the status is not 0.
#
#   install_packages_test.sh SOURCE_DIR
set -euo pipefail
script=$1/tools/install-packages
unset DEBIAN_FRONTEND

scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan_packages_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
stubs=$scratch/bin
mkdir "$stubs"
# Knows the packages named in $INSTALLED as installed.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
for package; do :; done
[[ " $INSTALLED " == *" $package "* ]] || exit 1
printf installed
STUB
# Logs each call; fails when $APT_FAILS is set.
cat >"$stubs/apt-get" <<'STUB'
#!/bin/bash
echo "${DEBIAN_FRONTEND:-} apt-get $*" >>"$APT_LOG"
[[ -z ${APT_FAILS:-} ]]
STUB
cp "$(command -v env)" "$stubs/env"
chmod 755 "$stubs"/*
export APT_LOG=$scratch/apt.log

fail() {
  echo "$*" >&2
  exit 1
}
# The packages of make test, as the script names them when none is installed.
all=$(INSTALLED= APT_FAILS=1 PATH=$stubs /bin/bash "$script" test 2>&1 >/dev/null |
  sed -n 's/^textan: cannot install the Debian packages \(.*\) (apt-get update failed);.*/\1/p' || true)
[[ $all == *libgtest-dev* && $all == *groff-base* ]] || fail "the packages of make test: '$all'"
rm -f "$APT_LOG"

# Nothing missing: apt-get is not called.
INSTALLED=$all PATH=$stubs /bin/bash "$script" test >/dev/null || fail "status $? with nothing missing"
[[ ! -e $APT_LOG ]] || fail "apt-get called with nothing missing: $(cat "$APT_LOG")"

# Two missing, run as root: one update, one install of just those two.
if ((EUID == 0)); then
  missing="libgtest-dev lintian"
  INSTALLED=$(sed 's/libgtest-dev//; s/lintian//' <<<"$all") PATH=$stubs /bin/bash "$script" test >/dev/null ||
    fail "status $? installing $missing"
  [[ $(cat "$APT_LOG") == " apt-get update
noninteractive apt-get install -y --no-install-recommends $missing" ]] || fail "apt-get calls: $(cat "$APT_LOG")"
  rm -f "$APT_LOG"

  # apt-get fails: the packages are named, the status is not 0.
  status=0
  INSTALLED=$(sed 's/libgtest-dev//; s/lintian//' <<<"$all") APT_FAILS=1 PATH=$stubs \
    /bin/bash "$script" test >/dev/null 2>"$scratch/err" || status=$?
  [[ $status -ne 0 ]] || fail "a failed apt-get was taken for success"
  grep -q "cannot install the Debian packages $missing (apt-get install failed)" "$scratch/err" ||
    grep -q "cannot install the Debian packages $missing (apt-get update failed)" "$scratch/err" ||
    fail "$(cat "$scratch/err")"

  # Not root, and no sudo: the packages are named, and apt-get is not tried.
  if setpriv=$(command -v setpriv); then
    rm -f "$APT_LOG"
    status=0
    INSTALLED=lintian PATH=$stubs "$setpriv" --reuid=65534 --regid=65534 --clear-groups \
      /bin/bash "$script" test >/dev/null 2>"$scratch/err" </dev/null || status=$?
    [[ $status -ne 0 ]] || fail "not root and no sudo, yet the status is 0"
    grep -q 'not root, and there is no sudo' "$scratch/err" || fail "$(cat "$scratch/err")"
    [[ ! -e $APT_LOG ]] || fail "apt-get called: $(cat "$APT_LOG")"
  fi
fi
