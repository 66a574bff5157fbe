#!/usr/bin/env bash
# The Bulgarian manual page, as the build translates it from textan.1 through
# po/man/bg.po: it has every section of the English page, each with its
# Bulgarian heading, in the same order; it renders without a warning and
# with no request shown as text; and,
# installed, man shows it under a Bulgarian locale and the English page under
# the C locale.
#
#   bulgarian_man_test.sh ENGLISH_PAGE BUILD_DIR
set -euo pipefail
english=$1
build=$2
bulgarian=$build/man/bg/man1/textan.1

if [[ ! -e $bulgarian ]]; then
  echo "no Bulgarian manual page was built: po4a is missing (Debian package po4a): skipped"
  exit 77
fi

failed=0
fail() {
  echo "$*" >&2
  failed=1
}

headings() { sed -n 's/^\.SH *//p' "$1" | tr -d '"'; }
mapfile -t english_sections < <(headings "$english")
mapfile -t bulgarian_sections < <(headings "$bulgarian")
((${#english_sections[@]} > 0)) || fail "textan.1 has no section"
for i in "${!english_sections[@]}"; do
  heading=${bulgarian_sections[i]:-}
  # A heading that po/man/bg.po does not translate stays in English.
  if [[ -z $heading || $heading == "${english_sections[i]}" ]] || ! LC_ALL=C grep -q $'[\xd0\xd1]' <<<"$heading"; then
    fail "the Bulgarian manual page lacks the section ${english_sections[i]}: translate it in po/man/bg.po (make man-po, CONTRIBUTING.md)"
  fi
done
((${#bulgarian_sections[@]} == ${#english_sections[@]})) ||
  fail "the Bulgarian manual page has ${#bulgarian_sections[@]} sections, the English one ${#english_sections[@]}"

if command -v groff >/dev/null && command -v preconv >/dev/null; then
  warnings=$(preconv -e UTF-8 "$bulgarian" | groff -man -ww -z -Tutf8 2>&1)
  [[ -z $warnings ]] || fail "groff -man -ww warns of the Bulgarian page: $warnings"
  # A request that po4a took for text (as it takes the line after one ended
  # with \c) is shown as it is written.
  requests=$(preconv -e UTF-8 "$bulgarian" | groff -man -Tutf8 -P-cbou 2>/dev/null |
    grep -E '(^|[^.[:alnum:]])\.(B|I|R|BI|IB|BR|RB|IR|RI|SM|SB|TP|TQ|PP|IP|SH|SS|RS|RE)( |$)' || true)
  [[ -z $requests ]] || fail "the Bulgarian page shows requests as text: $requests"
fi
# po4a turns a '' or `` of textan.1 into the strings \*(rq and \*(lq, shown as
# curly quotes where the English page shows the two characters themselves.
if ! grep -qF -e '\*(rq' -e '\*(lq' "$english"; then
  quotes=$(grep -nF -e '\*(rq' -e '\*(lq' "$bulgarian" || true)
  [[ -z $quotes ]] ||
    fail "the Bulgarian page has quotes that textan.1 does not (write '' as \\(aq\\(aq in textan.1): $quotes"
fi

# Installed, as man finds it.
if ! command -v man >/dev/null || ! command -v localedef >/dev/null || [[ ! -e /usr/share/i18n/locales/bg_BG ]]; then
  echo "man, localedef or the locale sources are missing (Debian packages man-db, locales): man is not tried"
  exit $failed
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/textan_bg_man_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
DESTDIR=$scratch/root cmake --install "$build" --prefix /usr >/dev/null
mkdir "$scratch/locales"
localedef -c -i bg_BG -f UTF-8 "$scratch/locales/bg_BG.UTF-8" >/dev/null 2>&1 || true
shown() {
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LOCPATH="$scratch/locales" MANPATH="$scratch/root/usr/share/man" \
    MANWIDTH=80 "$@" man -P cat textan 2>&1
}
shown LANG=bg_BG.UTF-8 | grep -q "^${bulgarian_sections[0]}\$" ||
  fail "LANG=bg_BG.UTF-8 man textan does not show the Bulgarian page: $(shown LANG=bg_BG.UTF-8 | head -n 5)"
shown LANG=C.UTF-8 | grep -q "^${english_sections[0]}\$" ||
  fail "LANG=C.UTF-8 man textan does not show the English page: $(shown LANG=C.UTF-8 | head -n 5)"
exit $failed
