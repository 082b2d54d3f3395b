#!/usr/bin/env bash
# Each manual page must format without a single groff warning, carry the
# sections that readers look for, give whatis a usable NAME line, and fit
# an 80-column terminal.
# Usage: check_manpages.sh PAGE...
set -u
failures=0
fail() { echo "FAIL $page: $*"; failures=$((failures + 1)); }

for page in "$@"; do
  rendered=$(mktemp)
  warnings=$(LC_ALL=C MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >"$rendered")
  [[ -z $warnings ]] || fail "groff warnings:"$'\n'"$warnings"
  for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES LIMITS; do
    grep -qx "$section" "$rendered" || fail "no section $section"
  done
  name=$(basename "$page" .1)
  lexgrog "$page" | grep -q ": \"$name - [a-z]" || fail "NAME is not \"$name \\- description\""
  long=$(awk 'length > 80' "$rendered")
  [[ -z $long ]] || fail "lines wider than 80 columns:"$'\n'"$long"
  rm -f "$rendered"
  echo "checked $page"
done
exit $((failures > 0))
