# What the install and package tests check of an installed program's ELF
# file, read with readelf (Debian package binutils, which g++ brings):
#
#   check_installed_elf PROGRAM   stripped, and no .comment section
#   check_hardening PROGRAM       the flags Debian builds with left their marks:
#                                 immediate binding (BIND_NOW), read-only
#                                 relocations (GNU_RELRO), the stack protector
#                                 (__stack_chk_fail) and fortify (__*_chk)
#
# Each prints what is wrong and returns 1; where readelf is missing they say so
# and return 0.

textan_has_readelf() {
  command -v readelf >/dev/null && return 0
  echo "readelf is missing (Debian package binutils): the ELF file is not checked"
  return 1
}

check_installed_elf() {
  local program=$1 sections
  textan_has_readelf || return 0
  sections=$(readelf -SW "$program")
  local status=0
  if grep -qF ' .symtab ' <<<"$sections"; then
    echo "$program is not stripped: it has a .symtab section" >&2
    status=1
  fi
  if grep -qF ' .comment ' <<<"$sections"; then
    echo "$program has a .comment section" >&2
    status=1
  fi
  return $status
}

check_hardening() {
  local program=$1 status=0
  textan_has_readelf || return 0
  if ! readelf -dW "$program" | grep -E '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*\bNOW\b' >/dev/null; then
    echo "$program is not bound at start-up (no BIND_NOW): linked without -Wl,-z,now" >&2
    status=1
  fi
  if ! readelf -lW "$program" | grep -w GNU_RELRO >/dev/null; then
    echo "$program has no GNU_RELRO segment: linked without -Wl,-z,relro" >&2
    status=1
  fi
  local symbols
  symbols=$(readelf --dyn-syms -W "$program" | awk '{print $8}' | sed 's/@.*//')
  if ! grep -qx '__stack_chk_fail' <<<"$symbols"; then
    echo "$program calls no __stack_chk_fail: built without -fstack-protector-strong" >&2
    status=1
  fi
  # Fortify replaces a call whose buffer size the compiler knows by its
  # checking __*_chk twin. A program may have no such call at all; then the
  # plain functions that have a twin must be missing as well.
  if ! grep -qE '^__.*_chk$' <<<"$symbols"; then
    local unprotected
    unprotected=$(grep -xE 'memcpy|memmove|memset|strcpy|strncpy|strcat|strncat|sprintf|snprintf|vsnprintf|fprintf|printf|read|fgets' \
      <<<"$symbols" | paste -sd ' ' -)
    if [[ -n $unprotected ]]; then
      echo "$program calls no __*_chk function but calls $unprotected: built without -D_FORTIFY_SOURCE=2" >&2
      status=1
    else
      echo "$program calls no function that fortify protects"
    fi
  fi
  return $status
}
