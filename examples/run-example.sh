#!/usr/bin/env bash
# Runs netreduce on the bundled polymer network, then netcycles on the
# reduced network it writes. Leaves every output in the run directory.
# Usage: examples/run-example.sh [BUILD_DIR] [RUN_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
run=${2:-$here/../run}
mkdir -p "$run/reduce" "$run/cycles"

(cd "$run/reduce" && "$build/netreduce/netreduce" <"$here/polymer/network.txt" >stdout)
echo "netreduce: $(grep -c '^Iteration' "$run/reduce/stdout") passes;" \
  "$(grep 'points/nodes' "$run/reduce/stdout"), $(grep 'directed edges' "$run/reduce/stdout")"

cp "$here/polymer/PARAMETERS" "$run/cycles/"
(cd "$run/cycles" && "$build/netcycles/netcycles" <"$run/reduce/REDUCED" >stdout)
echo "netcycles: $(wc -l <"$run/cycles/CYCLE_LENGTHS") chordless cycles; size distribution:"
sed -n '/^Cycle length distribution;/,$p' "$run/cycles/stdout" | grep -v '= 0$' | tail -n +2
echo "outputs are in $(realpath "$run")"
