#!/usr/bin/env bash
# Runs netreduce on the bundled polymer network, then netcycles on the
# reduced network it writes, then plots the cycles if matplotlib is there.
# Leaves every output in the run directory.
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
sed -n '/^Cycle length distribution;/,$p' "$run/cycles/stdout" | awk -F'[][ ]+' -v cycles="$(wc -l <"$run/cycles/CYCLE_LENGTHS")" '
  $1 == "length" && $4 > 0 { if (!low) low = $2; high = $2; if ($4 > most) { most = $4; at = $2 } }
  END { printf "netcycles: %d chordless cycles", cycles
        if (cycles) printf " of %d to %d points, most often %d points (%d cycles)", low, high, at, most
        print "" }'

# Without matplotlib (status 3) or Debian's python3 (127) the runs above still count.
status=0
"$here/../tools/plot-cycles" "$run/cycles" --title "Bead-spring polymer network (examples/polymer) after netreduce" \
  2>"$run/cycles/plot.err" || status=$?
if ((status == 0)); then
  echo "plot: $(realpath "$run/cycles/cycles.png")"
  rm -f "$run/cycles/plot.err"
elif ((status == 3 || status == 127)); then
  echo "plot: skipped, matplotlib is not installed (on Debian or Ubuntu: apt-get install python3-matplotlib)"
  rm -f "$run/cycles/plot.err"
else
  cat "$run/cycles/plot.err" >&2
  exit "$status"
fi
echo "outputs are in $(realpath "$run")"
