#!/usr/bin/env bash
# Fuzzes the targets for a given time, all at once, each from its seed
# corpus, and sums up what each one did: executions, coverage, findings.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [WORKERS] [TARGET...]
#   BUILD_DIR  a build configured with clang, -DNET_SANITIZE=ON -DNET_FUZZ=ON
#   WORKERS    processes per target (default 1)
#   TARGET     reader, parameters, netreduce, netcycles (default all)
# The corpora grow under $NET_FUZZ_WORK (default ./fuzz-work), one folder per
# target, with the log and any crash inputs (artifacts/). A crash input that
# has been fixed belongs in fuzz/regressions/TARGET/, which CI replays.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
seconds=$2
workers=${3:-1}
shift $(($# < 3 ? $# : 3))
targets=("$@")
((${#targets[@]})) || targets=(reader parameters netreduce netcycles)
work=$(realpath -m "${NET_FUZZ_WORK:-fuzz-work}")

for target in "${targets[@]}"; do
  dir=$work/$target
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp -n "$here/corpus/$target/"* "$dir/corpus/"
  flags=(-max_total_time="$seconds" -max_len=4096 -len_control=0 -timeout=30 -dict="$here/network.dict"
         -artifact_prefix="$dir/artifacts/" -print_final_stats=1)
  ((workers > 1)) && flags+=(-jobs="$workers" -workers="$workers")
  (cd "$dir" && "$build/fuzz/fuzz_$target" "${flags[@]}" corpus >log 2>&1) &
done
wait

for target in "${targets[@]}"; do
  dir=$work/$target
  logs=("$dir/log")
  ((workers > 1)) && logs=("$dir"/fuzz-*.log)
  executions=$(cat "${logs[@]}" | awk '/^stat::number_of_executed_units/ { n += $NF } END { print n + 0 }')
  # Coverage of the whole corpus that the workers built together.
  coverage=$("$build/fuzz/fuzz_$target" -runs=0 "$dir/corpus" 2>&1 | grep -o 'INITED cov: [0-9]* ft: [0-9]*' || true)
  findings=$(find "$dir/artifacts" -type f | wc -l)
  echo "$target: $executions executions, ${coverage#INITED }, corpus $(ls "$dir/corpus" | wc -l) inputs, $findings findings"
  find "$dir/artifacts" -type f -printf '  %p\n'
done
