#!/usr/bin/env bash
# The parts of a run, run side by side by GNU parallel through
# examples/parts/run-parts.sh and merged, against the run in one process:
# standard output, every file and the exit status the same, byte for
# byte, at 1, 3 and 7 parts, on generated networks numbered as users'
# come (bench/families.py --shuffle).
#
# Usage: parts_with_parallel.sh NETCYCLES SOURCE_DIR
set -uo pipefail
netcycles=$(realpath "$1")
source_dir=$(realpath "$2")
if ! command -v parallel >/dev/null; then
  echo "GNU parallel is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir bin && ln -s "$netcycles" bin/netcycles
export PATH="$work/bin:$PATH"
cp "$source_dir/bench/PARAMETERS" .

failed=0
# name, family and size, options of the run (@DIR@: the run's directory)
while read -r name family size options; do
  python3 "$source_dir/bench/families.py" --shuffle 7 "$family" "$size" > "$name.txt"
  mkdir "alone-$name"
  # shellcheck disable=SC2086 # the options are words
  netcycles -C "alone-$name" --parameters PARAMETERS ${options//@DIR@/alone-$name} "$name.txt" \
    > "alone-$name/stdout" 2> "alone-$name.stderr"
  echo $? > "alone-$name/status"
  for parts in 1 3 7; do
    merged="merged-$name-$parts"
    # shellcheck disable=SC2086
    bash "$source_dir/examples/parts/run-parts.sh" "$parts" "$merged" --parameters PARAMETERS \
      ${options//@DIR@/$merged} "$name.txt" 2> "$merged.stderr"
    echo $? > "$merged/status"
    rm -r "$merged/parts"
    if ! diff -r "alone-$name" "$merged" > "$merged.diff"; then
      echo "FAIL $name, $parts parts ($options): the merge differs from the run in one process"
      head -n 20 "$merged.diff"
      failed=1
      continue
    fi
    # What the run says on standard error, the merge says too.
    while IFS= read -r line; do
      if ! grep -qxF -- "${line//alone-$name/$merged}" "$merged.stderr"; then
        echo "FAIL $name, $parts parts: standard error lacks: $line"
        failed=1
      fi
    done < "alone-$name.stderr"
    echo "ok   $name, $parts parts"
  done
done <<'NETWORKS'
sparse random-sparse 60
wheel wheel 24 --threads 2
grid grid 6 --max-length 10 --cycles @DIR@/cycles.csv --summary=@DIR@/summary.json
ring ring 1003
NETWORKS
exit $failed
