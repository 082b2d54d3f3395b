#!/usr/bin/env bash
# Runs the end-to-end cases and the failure cases under Valgrind's memcheck:
# every case must still pass, with no memory error and no leak.
# The largest networks take minutes under Valgrind and are left out.
# Usage: memcheck.sh NETREDUCE NETCYCLES
set -u
here=$(cd "$(dirname "$0")" && pwd)
netreduce=$(realpath "$1")
netcycles=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/logs"

# Too slow under Valgrind: the point limits and the largest networks.
skip=" netreduce/sixteen-thousand-points netreduce/point-limit netcycles/eight-thousand-points
       netcycles/point-limit netcycles/ring-of-1000 netcycles/ring-of-1001 "

# A program that runs under memcheck; a finding turns into status 99 and a log.
wrap() {  # name, program
  cat >"$work/$1" <<EOF
#!/usr/bin/env bash
exec valgrind --tool=memcheck -q --error-exitcode=99 --leak-check=full \\
  --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \\
  --log-file="$work/logs/$1.%p.log" "$2" "\$@"
EOF
  chmod +x "$work/$1"
}
wrap netreduce "$netreduce"
wrap netcycles "$netcycles"

# Each case in the background, as many at once as there are cores.
mkdir "$work/results"
jobs=$(nproc)
for case_dir in "$here"/cases/*/*/; do
  case_dir=${case_dir%/}
  program=$(basename "$(dirname "$case_dir")")
  name=$program/$(basename "$case_dir")
  [[ $skip == *" $name "* ]] && continue
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
  result=$work/results/${name//\//.}
  { bash "$here/run_case.sh" "$work/$program" "$case_dir" >"$result.out" 2>&1; echo $? >"$result.status"; } &
done
wait

failures=0
passed=0
for status in "$work"/results/*.status; do
  if [[ $(cat "$status") == 0 ]]; then
    passed=$((passed + 1))
  else
    echo "FAIL $(basename "$status" .status)"; head -n 20 "${status%.status}.out"
    failures=$((failures + 1))
  fi
done
if bash "$here/failure_cases.sh" "$work/netreduce" "$work/netcycles" >"$work/failures.txt"; then
  passed=$((passed + 1))
else
  echo "FAIL failure cases"; grep -v '^ok' "$work/failures.txt"
  failures=$((failures + 1))
fi

for log in "$work"/logs/*.log; do
  [[ -s $log ]] || continue
  echo "memcheck found errors ($log):"; head -n 40 "$log"
  failures=$((failures + 1))
done
echo "memcheck: $passed passed, $failures failed"
exit $((failures > 0))
