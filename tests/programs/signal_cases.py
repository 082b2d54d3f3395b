#!/usr/bin/env python3
"""Runs stopped by a real signal, and a network typed at a terminal.

A stopped run ends with status 128 + the signal number, one line on
standard error that says what the files hold, and files that end in whole
lines.

Usage: signal_cases.py NETREDUCE NETCYCLES [--on-threads]
With --on-threads: only the runs of netcycles on threads.
"""
import functools
import json
import os
import re
import select
import pty
import signal
import subprocess
import sys
import tempfile
import time

from case_report import run_cases

PARAMETERS = "N = 1\nv_a = 1\nv_b = 1\nl_a = 1\nl_b = 1\nl_bound = 1\nl_linker = 1\n"


def grid(side):
    """A square grid, rich in cycles: its search takes seconds."""
    lines = []
    for r in range(side):
        for c in range(side):
            v = r * side + c
            if c + 1 < side:
                lines.append(f"{v} {v + 1}")
            if r + 1 < side:
                lines.append(f"{v} {v + side}")
    return "\n".join(lines) + "\n#\n"


def grid_copies(side, copies):
    """Copies of a square grid, apart, each point named by its number in the
    grid and its copy: every copy's start points keep the cycles, and write
    the lengths, of the first copy's in the same order."""
    links = [line.split() for line in grid(side).splitlines()[:-1]]
    return "".join(f"{a}_{k} {b}_{k}\n" for k in range(copies) for a, b in links) + "#\n"


def names_in_order(network):
    """The points of a network in the order in which they were read."""
    seen = {}
    for name in network.split()[:-1]:
        seen.setdefault(name, None)
    return list(seen)


@functools.lru_cache(maxsize=None)
def lengths_of_each_start(netcycles, network):
    """Start point name: the lines it writes to CYCLE_LENGTHS, from a whole
    run on one thread."""
    with tempfile.TemporaryDirectory() as cwd:
        with open(os.path.join(cwd, "PARAMETERS"), "w") as f:
            f.write(PARAMETERS)
        subprocess.run([netcycles, "--cycles", "t.csv"], cwd=cwd, input=network.encode(),
                       stdout=subprocess.DEVNULL, check=True, timeout=120)
        with open(os.path.join(cwd, "t.csv"), "rb") as f:
            rows = f.read().splitlines()[1:]
    found = {}
    for row in rows:
        start, _, length, _ = row.split(b",")
        found.setdefault(start.decode(), []).append(length)
    return found


def stop_with(proc, signal_number, timeout):
    """Sends the signal and waits for the run to end: (stdout, stderr), or
    None when it did not stop in time."""
    os.kill(proc.pid, signal_number)
    try:
        return proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        return None


def ends_in_whole_lines(data):
    return data == b"" or data.endswith(b"\n")


def reading_a_slow_pipe(netreduce, signal_number):
    """Stopped while it waits for more of the network from a pipe."""
    failures = []
    with tempfile.TemporaryDirectory() as cwd:
        proc = subprocess.Popen([netreduce], cwd=cwd, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        edges = 3000
        proc.stdin.write("".join(f"p{i} p{i + 1}\n" for i in range(edges)).encode())
        proc.stdin.flush()
        time.sleep(1.0)  # it has read every pair and waits for more
        stopped = stop_with(proc, signal_number, 10)
        if stopped is None:
            return ["did not stop"]
        _, err = stopped
        with open(os.path.join(cwd, "TRACE"), "rb") as f:
            trace = f.read()
        with open(os.path.join(cwd, "REDUCED"), "rb") as f:
            reduced = f.read()
    if proc.returncode != 128 + signal_number:
        failures.append(f"exit status {proc.returncode}")
    expected = (b"netreduce: interrupted while reading the network; TRACE holds the links read so far, "
                b"and REDUCED is empty\n")
    if err != expected:
        failures.append(f"standard error was {err!r}")
    if trace.count(b"\n") != edges or not ends_in_whole_lines(trace):
        failures.append(f"TRACE holds {trace.count(10)} lines, ends {trace[-20:]!r}")
    if reduced != b"":
        failures.append("REDUCED is not empty")
    return failures


# On threads: twenty copies of a grid, one of which a run on one thread
# searches quickly, to tell what each start point writes.
COPIES, SIDE = 20, 7


def searching(netcycles, signal_number, table_and_summary=False, threads=None):
    """Stopped during the search, once the first start point's lengths are
    in CYCLE_LENGTHS: the files hold exactly the start points measured, and
    so do the table and the summary when they are asked for. On threads,
    CYCLE_LENGTHS must also hold just what those start points write on one."""
    failures = []
    options = ["--cycles", "t.csv", "--summary", "s.json"] if table_and_summary else []
    network, points = (grid(8), 64) if threads is None else (grid_copies(SIDE, COPIES), COPIES * SIDE * SIDE)
    if threads is not None:
        options += ["--threads", str(threads)]
    with tempfile.TemporaryDirectory() as cwd:
        with open(os.path.join(cwd, "PARAMETERS"), "w") as f:
            f.write(PARAMETERS)
        with open(os.path.join(cwd, "network"), "w") as f:
            f.write(network)
        lengths_path = os.path.join(cwd, "CYCLE_LENGTHS")
        proc = subprocess.Popen([netcycles, "network", *options], cwd=cwd, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        deadline = time.time() + 120
        while not (os.path.exists(lengths_path) and os.path.getsize(lengths_path) > 0):
            if time.time() > deadline or proc.poll() is not None:
                proc.kill()
                return ["no line reached CYCLE_LENGTHS"]
            time.sleep(0.02)
        stopped = stop_with(proc, signal_number, 60)
        if stopped is None:
            return ["did not stop"]
        out, err = stopped
        with open(os.path.join(cwd, "TRACE"), "rb") as f:
            trace = f.read()
        with open(lengths_path, "rb") as f:
            lengths = f.read()
        if table_and_summary:
            with open(os.path.join(cwd, "t.csv"), "rb") as f:
                table = f.read()
            with open(os.path.join(cwd, "s.json"), "rb") as f:
                summary = f.read()
            left = sorted(os.listdir(cwd))
    checked, starts, cycles = stopped_run(proc.returncode, signal_number, err, points, trace, lengths)
    failures += checked
    if starts is None:
        return failures
    heading = b"\nCycle length distribution (partial: interrupted after %d of %d start points);\n" % (
        starts, points)
    if heading not in out or b"Cycle length distribution;" in out:
        failures.append("the distribution is not labelled as partial")
    else:
        counts = re.findall(rb"length\[\d+\] = (\d+)\n", out.split(heading)[1])
        if sum(int(c) for c in counts) != cycles:
            failures.append("the partial distribution does not count the cycles kept")
    if not all(ends_in_whole_lines(data) for data in (trace, lengths, out)):
        failures.append("a file ends in the middle of a line")
    failures += trace_layout(trace, network, starts, threads is None)
    if threads is not None:
        each = lengths_of_each_start(netcycles, grid_copies(SIDE, 1))
        whole = [line for name in names_in_order(network)[:starts]
                 for line in each.get(name.rsplit("_", 1)[0] + "_0", [])]
        if lengths.splitlines() != whole:
            failures.append(f"CYCLE_LENGTHS holds {len(lengths.splitlines())} lengths, not the {len(whole)} that "
                            f"the first {starts} start points write")
    if table_and_summary:
        rows = table.splitlines()
        if rows[0] != b"start,points,length,ring" or [r.split(b",")[2] for r in rows[1:]] != lengths.splitlines():
            failures.append("the table does not hold the lengths of CYCLE_LENGTHS")
        facts = json.loads(summary)
        want = {"complete": False, "stopped": "interrupted", "start_points": points,
                "start_points_measured": starts, "cycles": cycles}
        if any(facts.get(k) != v for k, v in want.items()) or sum(facts["distribution"].values()) != cycles:
            failures.append(f"the summary is {summary!r}")
        if left != ["CYCLE_LENGTHS", "PARAMETERS", "TRACE", "network", "s.json", "t.csv"]:
            failures.append(f"the run left {left}")
    return failures


MEASUREMENT_LINES = (re.compile(rb"\d+ links, [^\n]*"), re.compile(rb"n_a = \d+, n_b = \d+, n_bound = \d+"),
                     re.compile(rb"physical length = [^\n]+"))


def trace_layout(trace, network, starts, one_thread):
    """A stopped run's TRACE: the BEGIN lines of the first start points in
    their order (on one thread, those measured and the one searched when
    the run stopped), then whole measurement lines alone."""
    lines = trace.splitlines()
    first = next((k for k, line in enumerate(lines) if line.startswith(b"BEGIN cycle from ")), len(lines))
    begins = 0
    while first + begins < len(lines) and lines[first + begins].startswith(b"BEGIN cycle from "):
        begins += 1
    names = names_in_order(network)
    failures = []
    if lines[first:first + begins] != [b"BEGIN cycle from {%s}" % n.encode() for n in names[:begins]]:
        failures.append("the BEGIN lines are not those of the first start points, in order")
    if begins < starts or (one_thread and begins > starts + 1):
        failures.append(f"{begins} BEGIN lines after {starts} start points measured")
    rest = lines[first + begins:]
    if len(rest) % 3 != 0 or not all(MEASUREMENT_LINES[k % 3].fullmatch(line) for k, line in enumerate(rest)):
        failures.append("TRACE holds more than measurement lines after its BEGIN lines")
    return failures


def search_lines_first(trace):
    """No search line may follow a measurement line in TRACE."""
    lines = trace.splitlines()
    begins = [k for k, line in enumerate(lines) if line.startswith(b"BEGIN cycle from ")]
    measures = [k for k, line in enumerate(lines) if b" links, " in line]
    return ["a search line follows a measurement line in TRACE"] if begins and measures and \
        begins[-1] > measures[0] else []


def stopped_run(status, signal_number, err, points, trace, lengths):
    """What every stopped run must show: its exit status, the line that says
    what the files hold, as many lengths as TRACE has measurements, and the
    search lines first. (failures, start points measured, cycles), the last
    two None when the line is not there."""
    failures = []
    if status != 128 + signal_number:
        failures.append(f"exit status {status}")
    said = re.fullmatch(rb"netcycles: interrupted after (\d+) of %d start points; CYCLE_LENGTHS and "
                        rb"TRACE hold the ([\d,]+) cycles found from them\n" % points, err)
    if not said:
        return failures + [f"standard error was {err!r}"], None, None
    starts, cycles = int(said.group(1)), int(said.group(2).replace(b",", b""))
    measured = [line.split(b" = ")[1] for line in trace.splitlines() if line.startswith(b"physical length = ")]
    if lengths.splitlines() != measured or len(measured) != cycles:
        failures.append(f"{len(lengths.splitlines())} lengths, {len(measured)} measurements, {cycles} said")
    return failures + search_lines_first(trace), starts, cycles


def merged_through_a_pipe(netcycles, signal_number):
    """The census of a part file on threads, whose search lines are all known
    at once, so that its measurement lines go straight to TRACE; stopped
    while it waits to write CYCLE_LENGTHS, a pipe that is read only slowly."""
    network, points = grid_copies(SIDE, 1), SIDE * SIDE
    failures = []
    with tempfile.TemporaryDirectory() as cwd:
        with open(os.path.join(cwd, "PARAMETERS"), "w") as f:
            f.write(PARAMETERS)
        with open(os.path.join(cwd, "network"), "w") as f:
            f.write(network)
        os.mkdir(os.path.join(cwd, "parts"))
        subprocess.run([netcycles, "--part", "1/1", "--threads", "4", "-C", "parts", "network"], cwd=cwd,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        lengths_path = os.path.join(cwd, "CYCLE_LENGTHS")
        os.mkfifo(lengths_path)
        proc = subprocess.Popen([netcycles, "--threads", "4", "--merge", "parts", "network"], cwd=cwd,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        pipe = os.open(lengths_path, os.O_RDONLY)  # once the run opens it too
        lengths = b""
        while b"\n" not in lengths:
            chunk = os.read(pipe, 4096)
            if not chunk:
                break
            lengths += chunk
        os.kill(proc.pid, signal_number)
        while True:
            chunk = os.read(pipe, 65536)
            if not chunk:
                break
            lengths += chunk
        os.close(pipe)
        try:
            out, err = proc.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            proc.kill()
            return ["did not stop"]
        with open(os.path.join(cwd, "TRACE"), "rb") as f:
            trace = f.read()
    checked, starts, cycles = stopped_run(proc.returncode, signal_number, err, points, trace, lengths)
    failures += checked
    if starts is None:
        return failures
    if starts == points:
        failures.append("the run was not stopped before its end")
    if not all(ends_in_whole_lines(data) for data in (trace, lengths, out)):
        failures.append("a file ends in the middle of a line")
    if b"(partial: interrupted after %d of %d start points)" % (starts, points) not in out:
        failures.append("the distribution is not labelled as partial")
    each = lengths_of_each_start(netcycles, network)
    whole = [line for name in names_in_order(network)[:starts] for line in each.get(name, [])]
    if lengths.splitlines() != whole:
        failures.append(f"CYCLE_LENGTHS holds {len(lengths.splitlines())} lengths, not the {len(whole)} that "
                        f"the first {starts} start points write")
    return failures


def terminal_hint(netcycles):
    """A network typed at a terminal: the run says how to end it."""
    with tempfile.TemporaryDirectory() as cwd:
        master, slave = pty.openpty()
        proc = subprocess.Popen([netcycles], cwd=cwd, stdin=slave, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        os.close(slave)
        os.write(master, b"a b\nb c\nc a\n#\n")
        try:
            out, err = proc.communicate(timeout=20)
        finally:
            os.close(master)
    hint = b'netcycles: reading the network from the terminal; end it with a line "#" or Ctrl-D\n'
    failures = []
    if not err.startswith(hint):
        failures.append(f"standard error was {err!r}")
    if proc.returncode != 0 or b"length[3] = 1" not in out:
        failures.append(f"status {proc.returncode}, standard output {out[-80:]!r}")
    return failures


def progress_line(netcycles):
    """With standard error on a terminal, a status line after the first
    second, redrawn in place, and erased before the run's last words."""
    with tempfile.TemporaryDirectory() as cwd:
        with open(os.path.join(cwd, "network"), "w") as f:
            f.write(grid(8))
        master, slave = pty.openpty()
        proc = subprocess.Popen([netcycles, "--parameters", "/dev/null", "network"], cwd=cwd,
                                stdout=subprocess.DEVNULL, stderr=slave)
        os.close(slave)
        seen, started = b"", time.time()

        def read_for(seconds):
            nonlocal seen
            end = time.time() + seconds
            while time.time() < end:
                ready, _, _ = select.select([master], [], [], 0.1)
                if ready:
                    try:
                        seen += os.read(master, 65536)
                    except OSError:  # the run has ended and closed its side
                        return

        read_for(2.5)
        os.kill(proc.pid, signal.SIGINT)
        proc.wait(timeout=60)
        read_for(0.5)
        os.close(master)
    failures = []
    line = re.compile(rb"\rnetcycles: [\d,]+ of 64 start points, [\d,]+ cycles kept, TRACE [\d.]+ [kMG]?B, "
                      rb"\d+:\d\d\x1b\[K")
    if len(line.findall(seen)) < 2:
        failures.append(f"no status line redrawn: {seen[-200:]!r}")
    if b"\r\x1b[Knetcycles: interrupted after " not in seen:
        failures.append(f"the status line was not erased before the last message: {seen[-200:]!r}")
    if time.time() - started > 30:
        failures.append("slow to stop")
    return failures


def main():
    netreduce, netcycles = (os.path.abspath(p) for p in sys.argv[1:3])
    cases = [(f"netreduce-reading-{signal.Signals(s).name}", lambda s=s: reading_a_slow_pipe(netreduce, s))
             for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)]
    cases += [(f"netcycles-after-the-first-start-point-{signal.Signals(s).name}",
               lambda s=s: searching(netcycles, s))
              for s in (signal.SIGINT, signal.SIGTERM)]
    cases.append(("netcycles-with-table-and-summary-SIGTERM",
                  lambda: searching(netcycles, signal.SIGTERM, table_and_summary=True)))
    cases.append(("netcycles-terminal-hint", lambda: terminal_hint(netcycles)))
    cases.append(("netcycles-progress-line", lambda: progress_line(netcycles)))
    on_threads = [(f"netcycles-on-4-threads-after-the-first-start-point-{signal.Signals(s).name}",
                   lambda s=s: searching(netcycles, s, threads=4))
                  for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)]
    on_threads.append(("netcycles-on-4-threads-with-table-and-summary-SIGINT",
                       lambda: searching(netcycles, signal.SIGINT, table_and_summary=True, threads=4)))
    on_threads.append(("netcycles-merge-on-4-threads-into-a-slow-pipe-SIGINT",
                       lambda: merged_through_a_pipe(netcycles, signal.SIGINT)))
    return run_cases(on_threads if "--on-threads" in sys.argv[3:] else cases)


if __name__ == "__main__":
    sys.exit(main())
