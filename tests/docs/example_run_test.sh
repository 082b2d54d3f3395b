#!/usr/bin/env bash
# The bundled example run: examples/run-example.sh leaves both programs'
# files in its run directory, and prints the summary that the README shows.
# Usage: example_run_test.sh SOURCE_DIR BUILD_DIR
set -u
source=$(realpath "$1")
build=$(realpath "$2")
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

summary=$(bash "$source/examples/run-example.sh" "$build" "$run") || fail "run-example.sh ended with status $?"
echo "$summary"

for file in reduce/stdout reduce/TRACE reduce/REDUCED cycles/PARAMETERS cycles/stdout cycles/TRACE cycles/CYCLE_LENGTHS; do
  [[ -s $run/$file ]] || fail "the run left no $file"
done
[[ $(tail -n 1 "$run/reduce/REDUCED") == "#" ]] || fail "REDUCED does not end with #"
counted=$(awk '/^length\[[0-9]+\] = / { n += $3 } END { print n + 0 }' "$run/cycles/stdout")
[[ $counted == "$(wc -l <"$run/cycles/CYCLE_LENGTHS")" ]] ||
  fail "the distribution counts $counted cycles, CYCLE_LENGTHS has $(wc -l <"$run/cycles/CYCLE_LENGTHS")"

# The README shows the first two lines as they are; the rest names paths.
while IFS= read -r line; do
  grep -qxF "$line" "$source/README.md" || fail "the README does not show the line: $line"
done < <(head -n 2 <<<"$summary")
grep -Eq '^plot: (/.*/cycles\.png|skipped, matplotlib is not installed .*)$' <<<"$summary" ||
  fail "no plot line in the summary"
exit $((failures > 0))
