#!/usr/bin/env bash
# Runs one end-to-end case in a fresh temporary directory and compares what
# the program leaves with the case's expectations.
#
# A case folder holds:
#   stdin            the standard input (or stdin.sh, a script that prints it)
#   PARAMETERS       optional; copied into the run directory
#   args             optional; the command line's arguments, one a line
#   expected/stdout  exact standard output (or stdout.sha256, by checksum)
#   expected/status  exit status (0 when absent)
#   expected/stderr  exact standard error (empty when absent)
#   expected/files/NAME         exact content of the file NAME afterwards
#   expected/files/NAME.sha256  the same, for large files, by checksum
#   expected/absent  names of files that must not exist afterwards
#
# Arguments after the case folder go before the case's own, for a run that
# must leave the same outputs with an option added (--threads N).
set -u
program=$1
case_dir=$2
shift 2
extra_args=("$@")
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT

fail=0
report() { echo "FAIL: $*"; fail=1; }

if [[ -f $case_dir/PARAMETERS ]]; then cp "$case_dir/PARAMETERS" "$run_dir/"; fi
if [[ -f $case_dir/stdin.sh ]]; then
  bash "$case_dir/stdin.sh" >"$run_dir/.stdin"
elif [[ -f $case_dir/stdin ]]; then
  cp "$case_dir/stdin" "$run_dir/.stdin"
else
  : >"$run_dir/.stdin"
fi

args=()
[[ -f $case_dir/args ]] && mapfile -t args <"$case_dir/args"
(cd "$run_dir" && "$program" "${extra_args[@]}" "${args[@]}" <.stdin >.stdout 2>.stderr)
status=$?

expected_status=0
[[ -f $case_dir/expected/status ]] && expected_status=$(cat "$case_dir/expected/status")
[[ $status == "$expected_status" ]] || report "exit status $status, expected $expected_status"

compare() {  # what, actual file, expected file
  if ! cmp -s "$2" "$3"; then
    report "$1 differs (expected < > actual):"
    diff "$3" "$2" | head -n 40
  fi
}

compare_sum() {  # what, actual file, checksum file
  [[ $(sha256sum <"$2" | cut -d' ' -f1) == "$(cat "$3")" ]] || report "$1 differs by checksum"
}

if [[ -f $case_dir/expected/stdout.sha256 ]]; then
  compare_sum "standard output" "$run_dir/.stdout" "$case_dir/expected/stdout.sha256"
else
  compare "standard output" "$run_dir/.stdout" "$case_dir/expected/stdout"
fi
if [[ -f $case_dir/expected/stderr ]]; then
  compare "standard error" "$run_dir/.stderr" "$case_dir/expected/stderr"
elif [[ -s $run_dir/.stderr ]]; then
  report "standard error is not empty:"
  head -n 20 "$run_dir/.stderr"
fi

if [[ -d $case_dir/expected/files ]]; then
  for expected in "$case_dir"/expected/files/*; do
    name=$(basename "$expected")
    if [[ $name == *.sha256 ]]; then
      name=${name%.sha256}
      [[ -f $run_dir/$name ]] || { report "$name was not written"; continue; }
      compare_sum "$name" "$run_dir/$name" "$expected"
    else
      [[ -f $run_dir/$name ]] || { report "$name was not written"; continue; }
      compare "$name" "$run_dir/$name" "$expected"
    fi
  done
fi
if [[ -f $case_dir/expected/absent ]]; then
  while read -r name; do
    [[ -e $run_dir/$name ]] && report "$name exists but should not"
  done <"$case_dir/expected/absent"
fi
exit $fail
