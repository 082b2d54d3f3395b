#!/usr/bin/env python3
"""Runs stopped by a real signal, and a network typed at a terminal.

A stopped run ends with status 128 + the signal number, one line on
standard error that says what the files hold, and files that end in whole
lines.

Usage: signal_cases.py NETREDUCE NETCYCLES
"""
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import time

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


def wait_for_line(stream, needle, timeout=30):
    """Reads `stream` until a line holding `needle` has come; returns what was read."""
    seen = b""
    deadline = time.time() + timeout
    while needle not in seen:
        ready, _, _ = select.select([stream], [], [], max(0.0, deadline - time.time()))
        if not ready:
            raise TimeoutError(f"no line with {needle!r}")
        chunk = os.read(stream.fileno(), 65536)
        if not chunk:
            raise EOFError(f"output ended before {needle!r}")
        seen += chunk
    return seen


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
        os.kill(proc.pid, signal_number)
        try:
            _, err = proc.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            return ["did not stop"]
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


def searching(netcycles, signal_number):
    """Stopped during the search, after the first start point."""
    failures = []
    with tempfile.TemporaryDirectory() as cwd:
        with open(os.path.join(cwd, "PARAMETERS"), "w") as f:
            f.write(PARAMETERS)
        with open(os.path.join(cwd, "network"), "w") as f:
            f.write(grid(8))
        with open(os.path.join(cwd, "network")) as network:
            proc = subprocess.Popen([netcycles], cwd=cwd, stdin=network,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out = wait_for_line(proc.stdout, b"BEGIN cycle from {1}\n")
        os.kill(proc.pid, signal_number)
        try:
            rest, err = proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            return ["did not stop"]
        out += rest
        with open(os.path.join(cwd, "TRACE"), "rb") as f:
            trace = f.read()
        with open(os.path.join(cwd, "CYCLE_LENGTHS"), "rb") as f:
            lengths = f.read()
    if proc.returncode != 128 + signal_number:
        failures.append(f"exit status {proc.returncode}")
    if not err.startswith(b"netcycles: interrupted after ") or err.count(b"\n") != 1:
        failures.append(f"standard error was {err!r}")
    if b"Cycle length distribution;" in out:
        failures.append("a distribution was printed as if the run were complete")
    if not ends_in_whole_lines(trace) or not ends_in_whole_lines(lengths) or not ends_in_whole_lines(out):
        failures.append("a file ends in the middle of a line")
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


def main():
    netreduce, netcycles = (os.path.abspath(p) for p in sys.argv[1:3])
    cases = [(f"netreduce-reading-{signal.Signals(s).name}", lambda s=s: reading_a_slow_pipe(netreduce, s))
             for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)]
    cases += [(f"netcycles-searching-{signal.Signals(s).name}", lambda s=s: searching(netcycles, s))
              for s in (signal.SIGINT, signal.SIGTERM)]
    cases.append(("netcycles-terminal-hint", lambda: terminal_hint(netcycles)))
    failed = 0
    for name, case in cases:
        failures = case()
        print(("ok   " if not failures else "FAIL ") + name)
        for f in failures:
            print("     " + f)
        failed += bool(failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
