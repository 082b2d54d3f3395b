#!/usr/bin/env bash
# PARAMETERS files that no real one resembles: /dev/zero, an endless label
# from a pipe, megabytes of blank lines. Each run must end at once, in
# little memory, with status 0 and one warning that says where the reading
# stopped, never that the file ended.
# Usage: parameters_bounds.sh NETCYCLES [--no-memory-limit]
# (the sanitizers reserve more address space than any limit allows)
set -u
netcycles=$(realpath "$1")
limit_memory=1
[[ ${2:-} == --no-memory-limit ]] && limit_memory=0
failures=0

word="netcycles: warning: PARAMETERS: could not read N (the reading stops at a word of more than 4 KiB); N and the parameters after it are 0"
file="netcycles: warning: PARAMETERS: could not read v_b (the reading stops after 1 MiB, more than any file of parameters holds); v_b and the parameters after it are 0"

# name | setup in the run directory | expected standard error
cases=(
  "dev-zero|ln -s /dev/zero PARAMETERS|$word"
  "endless-label|mkfifo PARAMETERS; (timeout 20 tr '\\0' x </dev/zero >PARAMETERS 2>/dev/null &)|$word"
  "blank-megabytes|blank_megabytes|$file"
)

blank_megabytes() {
  { printf 'N = 10\nv_a = 2\n'; head -c 2000000 /dev/zero | tr '\0' '\n'; printf 'v_b = 1\n'; } >PARAMETERS
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name setup expected <<<"$entry"
  dir=$(mktemp -d)
  printf 'a b\nb c\nc a\n#\n' >"$dir/.stdin"
  (
    cd "$dir" || exit 99
    eval "$setup"
    # 64 MB: the program needs a few; storing the label took gigabytes.
    ((limit_memory)) && ulimit -v 65536
    timeout 10 "$netcycles" <.stdin >.stdout 2>.stderr
    echo $? >.status
  )
  ok=1
  status=$(cat "$dir/.status")
  [[ $status == 0 ]] || { echo "FAIL $name: status $status (124: it did not finish)"; ok=0; }
  if [[ $(cat "$dir/.stderr") != "$expected" ]]; then
    echo "FAIL $name: standard error was:"; head -c 2000 "$dir/.stderr"; ok=0
  fi
  ((ok)) && echo "ok   $name" || failures=$((failures + 1))
  rm -rf "$dir"
done
exit $((failures > 0))
