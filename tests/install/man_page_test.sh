#!/usr/bin/env bash
# The manual page is clean for both roff checkers, renders without a
# warning, and names every option of --help.
#   man_page_test.sh PARTICLES_BINARY PAGE
set -euo pipefail
binary=$1 page=$2
. "$(dirname "$0")/help_options.sh"
. "$(dirname "$0")/needs.sh"
needs mandoc mandoc
needs groff groff-base
needs man man-db
failed=0
fail() { echo "FAIL: $*"; failed=1; }

lint=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc -T lint: status $?"
[ -z "$lint" ] || fail "mandoc -T lint: $lint"
lint=$(groff -ww -z -man "$page" 2>&1) || fail "groff: status $?"
[ -z "$lint" ] || fail "groff -ww: $lint"
rendered=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l: status $?"
[ -z "$rendered" ] || fail "man -l: $rendered"

text=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION KEYS OPTIONS ENVIRONMENT "EXIT STATUS" FILES EXAMPLES; do
  grep -qx "$section" <<<"$text" || fail "no section $section"
done
options=$(help_options "$binary")
[ -n "$options" ] || fail "no option found in --help"
for option in $options; do
  # An option's own entry starts a line of the OPTIONS list.
  grep -qE -- "^ +(-[a-zA-Z], )?$option\b" <<<"$text" || fail "no entry for $option"
done
version=$("$binary" --version)
grep -qF "$version" <<<"$text" || fail "the page does not say '$version'"
[ $failed -eq 0 ] && echo "man page: clean, $(wc -w <<<"$options") options covered"
exit $failed
