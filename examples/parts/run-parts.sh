#!/usr/bin/env bash
# Runs netcycles on a network in N parts side by side with GNU parallel,
# then merges them: DIR then holds TRACE, CYCLE_LENGTHS and stdout as one
# run would write them, and the parts in DIR/parts.
#
# Usage: run-parts.sh N DIR [OPTION]... NETWORK
#
# The options go to every part and to the merge, but --parameters,
# --cycles and --summary only to the merge, which alone writes their files.
# PARALLEL_OPTIONS is passed on to parallel: "-S host1,host2 --workdir ."
# runs the parts on other machines that see the same files.
set -euo pipefail
if (($# < 3)); then
  sed -n '2,/^set/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
fi
parts=$1 dir=$2
shift 2
search=() merge=()
while (($# > 0)); do
  case $1 in
    --parameters | --cycles | --summary) merge+=("$1" "$2") && shift ;;
    --parameters=* | --cycles=* | --summary=*) merge+=("$1") ;;
    *) search+=("$1") ;;
  esac
  shift
done
mkdir -p "$dir/parts"
# shellcheck disable=SC2086 # PARALLEL_OPTIONS is words for parallel
parallel --halt now,fail=1 ${PARALLEL_OPTIONS:-} \
  netcycles --part {}/"$parts" -C "$dir/parts" "${search[@]}" ::: $(seq 1 "$parts")
netcycles -C "$dir" --merge "$dir/parts" "${merge[@]}" "${search[@]}" > "$dir/stdout"
