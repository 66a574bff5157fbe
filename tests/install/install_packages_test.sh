#!/usr/bin/env bash
# tools/install-packages, with id, dpkg-query, apt-get and sudo replaced by
# stand-ins in a directory of their own, which is all of PATH: nothing is
# installed when nothing is missing; what is missing is installed in one
# apt-get call, through sudo when not root; and when that cannot be done, the
# missing packages are named and the status is not 0. The stand-in id says
# whether the script runs as root, so every case runs for any user, and the
# script runs from a copy in the scratch directory, whatever the modes of the
# directories above the source tree.
#
#   install_packages_test.sh SOURCE_DIR
set -euo pipefail
unset DEBIAN_FRONTEND

scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan_packages_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
script=$scratch/install-packages
cp "$1/tools/install-packages" "$script"
stubs=$scratch/bin
with_sudo=$scratch/sudo
mkdir "$stubs" "$with_sudo"
# The user id in $FAKE_UID.
cat >"$stubs/id" <<'STUB'
#!/bin/bash
[[ $* == -u ]] || exit 1
echo "$FAKE_UID"
STUB
# Knows the packages named in $INSTALLED as installed.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
for package; do :; done
[[ " $INSTALLED " == *" $package "* ]] || exit 1
printf installed
STUB
# Logs each call, marked when it came through sudo; fails when $APT_FAILS is set.
cat >"$stubs/apt-get" <<'STUB'
#!/bin/bash
echo "${THROUGH_SUDO:-}${DEBIAN_FRONTEND:-} apt-get $*" >>"$APT_LOG"
[[ -z ${APT_FAILS:-} ]]
STUB
cat >"$with_sudo/sudo" <<'STUB'
#!/bin/bash
THROUGH_SUDO="sudo " exec "$@"
STUB
chmod 755 "$stubs"/* "$with_sudo"/*
ln -s "$(command -v env)" "$stubs/env"
export APT_LOG=$scratch/apt.log

fail() {
  echo "$*" >&2
  exit 1
}
# Runs the script for make test with the stand-ins; its status in $status,
# its standard error in $scratch/err.
run() {
  status=0
  env "$@" /bin/bash "$script" test >/dev/null 2>"$scratch/err" </dev/null || status=$?
}

# The packages of make test, as the script names them when none is installed.
run INSTALLED= APT_FAILS=1 FAKE_UID=0 PATH="$stubs"
all=$(sed -n 's/^textan: cannot install the Debian packages \(.*\) (apt-get update failed);.*/\1/p' "$scratch/err")
[[ $all == *libgtest-dev* && $all == *groff-base* ]] || fail "the packages of make test: '$all' ($(cat "$scratch/err"))"
some=$(sed 's/libgtest-dev//; s/lintian//' <<<"$all")
missing="libgtest-dev lintian"
install="apt-get install -y --no-install-recommends $missing"

# Each case: the user id, the PATH, the installed packages, whether apt-get
# fails; then the status expected (0 or not), the apt-get calls, and what
# standard error must hold.
while IFS='|' read -r name uid path installed apt_fails status_ok calls message; do
  rm -f "$APT_LOG"
  run FAKE_UID="$uid" PATH="$path" INSTALLED="$installed" APT_FAILS="$apt_fails"
  if [[ $status_ok == yes ]]; then
    [[ $status -eq 0 ]] || fail "$name: status $status: $(cat "$scratch/err")"
  else
    [[ $status -ne 0 ]] || fail "$name: the status is 0"
  fi
  logged=$(cat "$APT_LOG" 2>/dev/null || true)
  [[ $logged == "$(printf '%b' "$calls")" ]] || fail "$name: apt-get calls: '$logged'"
  [[ -z $message ]] || grep -qF -- "$message" "$scratch/err" || fail "$name: $(cat "$scratch/err")"
done <<CASES
nothing missing, root|0|$stubs|$all||yes||
nothing missing, not root, no sudo|1000|$stubs|$all||yes||
two missing, root|0|$stubs|$some||yes| apt-get update\nnoninteractive $install|
two missing, not root, through sudo|1000|$with_sudo:$stubs|$some||yes|sudo  apt-get update\nsudo noninteractive $install|
two missing, apt-get fails|0|$stubs|$some|1|no| apt-get update|cannot install the Debian packages $missing (apt-get update failed)
two missing, not root, no sudo|1000|$stubs|$some||no||cannot install the Debian packages $missing (not root, and there is no sudo)
CASES
echo "tools/install-packages: every case passed"
