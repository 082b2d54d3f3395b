#!/usr/bin/env bash
# Runs that cannot do their job: files that cannot be created or written,
# standard input that cannot be read. Each must end with status 1 and say
# which file failed and why, and must never pass for a success.
# Usage: failure_cases.sh NETREDUCE NETCYCLES
set -u
netreduce=$(realpath "$1")
netcycles=$(realpath "$2")
failures=0

# name | program | setup in the run directory | stdin | stdout | status | stderr (regex) | check
# The setup may set `args`, the program's arguments; the optional check runs
# in the run directory afterwards.
cases=(
  "trace-is-a-directory|$netreduce|mkdir TRACE|net|-|1|^netreduce: cannot create TRACE: Is a directory$"
  "reduced-is-a-directory|$netreduce|mkdir REDUCED|net|-|1|^netreduce: cannot create REDUCED: Is a directory$"
  "trace-on-a-full-disk|$netreduce|ln -s /dev/full TRACE|net|-|1|^netreduce: cannot write TRACE: No space left on device$"
  "reduced-on-a-full-disk|$netreduce|ln -s /dev/full REDUCED|net|-|1|^netreduce: cannot write REDUCED: No space left on device$"
  "standard-output-full|$netreduce|true|net|/dev/full|1|^netreduce: cannot write standard output: No space left on device$"
  "standard-input-a-directory|$netreduce|true|dir|-|1|^netreduce: cannot read standard input: Is a directory$"
  "cycles-trace-is-a-directory|$netcycles|mkdir TRACE|net|-|1|^netcycles: cannot create TRACE: Is a directory$"
  "lengths-is-a-directory|$netcycles|mkdir CYCLE_LENGTHS|net|-|1|^netcycles: cannot create CYCLE_LENGTHS: Is a directory$"
  "cycles-trace-on-a-full-disk|$netcycles|ln -s /dev/full TRACE; parameters|net|-|1|^netcycles: cannot write TRACE: No space left on device$"
  "cycles-trace-a-pipe|$netcycles|mkfifo TRACE; cat TRACE >copy &|net|-|0|^netcycles: warning: PARAMETERS: cannot read the file|wait; [[ \$(grep -c BEGIN copy) == 3 && \$(sed -n 13p copy) == '3 links, 0 0 0 ' && \$(wc -l <copy) == 15 ]]"
  "lengths-on-a-full-disk|$netcycles|ln -s /dev/full CYCLE_LENGTHS; parameters|net|-|1|cannot write CYCLE_LENGTHS: No space left on device$"
  "cycles-standard-output-full|$netcycles|parameters|net|/dev/full|1|cannot write standard output: No space left on device$"
  "cycles-standard-input-a-directory|$netcycles|true|dir|-|1|^netcycles: cannot read standard input: Is a directory$"
  "working-directory-read-only|$netreduce|chmod a-w .|net|-|1|^netreduce: cannot create TRACE: Permission denied$"
  "cycles-working-directory-read-only|$netcycles|chmod a-w .|net|-|1|^netcycles: cannot create TRACE: Permission denied$"
  "parameters-a-directory|$netcycles|mkdir PARAMETERS|net|-|0|^netcycles: warning: PARAMETERS: cannot read the file \(Is a directory\); all parameters are 0$"
  "outputs-of-a-longer-run-replaced|$netcycles|printf 'an older run\\n%.0s' {1..100000} >TRACE; cp TRACE CYCLE_LENGTHS; ln TRACE linked|net|-|0|^netcycles: warning: PARAMETERS: cannot read the file|! grep -q older TRACE CYCLE_LENGTHS && [[ \$(wc -l <CYCLE_LENGTHS) == 1 ]] && cmp -s TRACE linked"
  "out-of-memory-in-the-search|$netcycles|parameters; ulimit -v 1000000|k2|-|1|^netcycles: out of memory in the search, after 0 of 6,002 start points; CYCLE_LENGTHS and TRACE hold no cycle$"
  "out-of-memory-in-a-bounded-search|$netcycles|parameters; ulimit -v 1000000; args='--max-length 4'|k2|-|1|^netcycles: out of memory in the search, after 0 of 6,002 start points; CYCLE_LENGTHS and TRACE hold no cycle$|[[ \$(grep -c BEGIN TRACE) == 1 && \$(wc -l <TRACE) == 10 ]]"
  "table-on-a-full-disk|$netcycles|parameters; ln -s /dev/full t.csv; args='--cycles t.csv'|net|-|1|^netcycles: cannot write t.csv: No space left on device$"
  "summary-cannot-be-created|$netcycles|args='--summary nowhere/s.json'|net|-|1|^netcycles: cannot create nowhere/s.json: No such file or directory$"
  "out-of-memory-in-the-search-on-threads|$netcycles|parameters; ulimit -v 1000000; args='--threads 4'|k2|-|1|^netcycles: out of memory in the search, after 0 of 6,002 start points; CYCLE_LENGTHS and TRACE hold no cycle$"
  "out-of-memory-with-a-summary|$netcycles|parameters; ulimit -v 1000000; args='--summary s.json'|k2|-|1|^netcycles: out of memory in the search|grep -q '\"stopped\": \"out of memory\"' s.json"
  "trace-past-the-file-size-limit-on-threads|$netcycles|parameters; ulimit -f 1024; trap '' XFSZ; args='--threads 4'|grid7|-|1|^netcycles: cannot write TRACE: File too large$"
  "out-of-memory-in-the-set-library|$netreduce|ulimit -v 60000|dense|-|1|^netreduce: out of memory while reading the network, after [0-9,]+ points$"
)

parameters() { printf 'N = 1\nv_a = 1\nv_b = 1\nl_a = 1\nl_b = 1\nl_bound = 1\nl_linker = 1\n' >PARAMETERS; }

# Two hubs linked to the same 6000 points: the search keeps cycles by the
# million. And a network of 16384 points with 300,000 random links.
k2() { awk 'BEGIN { for (i = 0; i < 6000; ++i) print "h1 p" i "\nh2 p" i; print "#" }'; }
# A grid of 7 x 7: on threads, the census lines of its first start points
# are formatted by the threads and reach TRACE in blocks.
grid7() { awk 'BEGIN { for (p = 0; p < 49; ++p) { if (p % 7 < 6) print "g" p, "g" p + 1; if (p < 42) print "g" p, "g" p + 7 } print "#" }'; }
dense() { awk 'BEGIN { srand(1); for (i = 0; i < 300000; ++i) print "p" int(rand() * 16384), "p" int(rand() * 16384); print "#" }'; }

for entry in "${cases[@]}"; do
  IFS='|' read -r name program setup input output expected_status expected_stderr check <<<"$entry"
  if [[ $setup == *ulimit* ]] && grep -q -e __asan_init -e valgrind "$program"; then
    echo "skip $name: the sanitizers and Valgrind need more address space than the limit leaves"
    continue
  fi
  if [[ $setup == chmod* && $(id -u) == 0 ]]; then
    echo "skip $name: root writes to a read-only directory all the same"
    continue
  fi
  dir=$(mktemp -d)
  results=$dir.out  # outside the run directory, which may be read-only
  mkdir "$results"
  case $input in
    k2) k2 >"$dir.net" ;;
    dense) dense >"$dir.net" ;;
    grid7) grid7 >"$dir.net" ;;
    *) printf 'a b\nb c\nc a\n#\n' >"$dir.net" ;;
  esac
  (
    cd "$dir" || exit 99
    args=
    eval "$setup"
    [[ $input == dir ]] && stdin=. || stdin=$dir.net
    [[ $output == - ]] && output=$results/stdout.txt
    # shellcheck disable=SC2086
    "$program" $args <"$stdin" >"$output" 2>"$results/stderr.txt"
    echo $? >"$results/status.txt"
    if [[ -n $check ]] && ! eval "$check"; then echo "check failed: $check" >"$results/check.txt"; fi
  )
  status=$(cat "$results/status.txt")
  ok=1
  [[ $status == "$expected_status" ]] || { echo "FAIL $name: status $status, expected $expected_status"; ok=0; }
  [[ -f $results/check.txt ]] && { echo "FAIL $name: $(cat "$results/check.txt")"; ok=0; }
  if ! grep -Eq "$expected_stderr" "$results/stderr.txt" || [[ $(wc -l <"$results/stderr.txt") != 1 ]]; then
    echo "FAIL $name: standard error was:"; cat "$results/stderr.txt"; ok=0
  fi
  # Creating the files is checked before any input is read.
  if [[ $setup == mkdir* && $expected_status == 1 && -s $results/stdout.txt ]]; then
    echo "FAIL $name: wrote to standard output before giving up"; ok=0
  fi
  ((ok)) && echo "ok   $name" || failures=$((failures + 1))
  chmod -R u+w "$dir"
  rm -rf "$dir" "$dir.net" "$results"
done
exit $((failures > 0))
