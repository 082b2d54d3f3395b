#!/usr/bin/env bash
# Records what a program does on a case's input as the case's expectations.
# Only for cases whose outputs have been checked by hand afterwards.
# Usage: record_case.sh PROGRAM CASE_DIR [FILE...]
set -eu
program=$(realpath "$1")
case_dir=$(realpath "$2")
shift 2
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
[[ -f $case_dir/PARAMETERS ]] && cp "$case_dir/PARAMETERS" "$run_dir/"
if [[ -f $case_dir/stdin.sh ]]; then bash "$case_dir/stdin.sh" >"$run_dir/.stdin"
elif [[ -f $case_dir/stdin ]]; then cp "$case_dir/stdin" "$run_dir/.stdin"
else : >"$run_dir/.stdin"; fi
set +e
args=()
[[ -f $case_dir/args ]] && mapfile -t args <"$case_dir/args"
(cd "$run_dir" && "$program" "${args[@]}" <.stdin >.stdout 2>.stderr)
status=$?
set -e
mkdir -p "$case_dir/expected/files"
rm -f "$case_dir/expected/stdout" "$case_dir/expected/stdout.sha256"
if [[ $(stat -c %s "$run_dir/.stdout") -gt 65536 ]]; then
  sha256sum <"$run_dir/.stdout" | cut -d' ' -f1 >"$case_dir/expected/stdout.sha256"
else
  cp "$run_dir/.stdout" "$case_dir/expected/stdout"
fi
[[ $status == 0 ]] && rm -f "$case_dir/expected/status" || echo "$status" >"$case_dir/expected/status"
if [[ -s $run_dir/.stderr ]]; then cp "$run_dir/.stderr" "$case_dir/expected/stderr"; else rm -f "$case_dir/expected/stderr"; fi
for name in "$@"; do
  if [[ $(stat -c %s "$run_dir/$name") -gt 65536 ]]; then
    sha256sum <"$run_dir/$name" | cut -d' ' -f1 >"$case_dir/expected/files/$name.sha256"
  else
    cp "$run_dir/$name" "$case_dir/expected/files/$name"
  fi
done
