#!/usr/bin/env python3
"""How the programs hand their output to the kernel, seen through the write
recorder: by default complete lines in large writes, with --line-buffered
one write a line; the same bytes either way; no write to a file ends in the
middle of a line; held lines written before standard error and within a
fraction of a second; standard output on a terminal line by line.

Usage: write_batching.py RECORDER NETREDUCE NETCYCLES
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


def complete(n):
    return "".join(f"{a} {b}\n" for a in range(1, n + 1) for b in range(a + 1, n + 1)) + "#\n"


def grid(n):
    point = lambda i, j: i * n + j + 1
    return "".join(f"{point(i, j)} {point(i, j + 1)}\n" for i in range(n) for j in range(n - 1)) + \
        "".join(f"{point(i, j)} {point(i + 1, j)}\n" for i in range(n - 1) for j in range(n)) + "#\n"


def beside_a_star(network, leaves):
    """The network and a star of `leaves` points: past 1000 points a path
    might reach the limit, so netcycles spools its measurement lines."""
    return network.removesuffix("#\n") + "".join(f"hub leaf{k}\n" for k in range(leaves)) + "#\n"


def ring(n):
    return "".join(f"{k} {k % n + 1}\n" for k in range(1, n + 1))


def recorded_env(recorder, log):
    env = dict(os.environ, LD_PRELOAD=recorder, WRITE_RECORD=log)
    # A sanitized build loads its runtime after the preloaded recorder.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    return env


def read_record(log):
    """The writes in order as (name, size, copied); name "stdout", "stderr"
    or a file; copied for bytes that the kernel copied in from a spool."""
    names = {1: "stdout", 2: "stderr"}
    writes = []
    with open(log) as f:
        for line in f:
            if line.startswith("openat("):
                name = line.split('"')[1]
                names[int(line.rsplit("= ", 1)[1])] = os.path.basename(name)
            elif line.startswith("copy_file_range("):
                fd = int(line.split(", ")[1])
                writes.append((names.get(fd, f"fd {fd}"), int(line.rsplit("= ", 1)[1]), True))
            else:
                fd = int(line[len("write("):line.index(",")])
                writes.append((names.get(fd, f"fd {fd}"), int(line.rsplit("= ", 1)[1]), False))
    return writes


def run(recorder, program, args, stdin_text, files, cwd, env=None):
    """Runs once, recording, with `env` added to the environment; returns
    (status, {name: bytes}, writes)."""
    with open(os.path.join(cwd, "PARAMETERS"), "w") as f:
        f.write(PARAMETERS)
    log = os.path.join(cwd, "record")
    proc = subprocess.run([program] + args, cwd=cwd, input=stdin_text.encode(),
                          capture_output=True, env=dict(recorded_env(recorder, log), **(env or {})),
                          timeout=120)
    outputs = {"stdout": proc.stdout, "stderr": proc.stderr}
    for name in files:
        with open(os.path.join(cwd, name), "rb") as f:
            outputs[name] = f.read()
    return proc.returncode, outputs, read_record(log)


def writes_of(writes, name):
    """Sizes of the writes and copies to `name`, in order."""
    return [size for n, size, _ in writes if n == name]


def copied_lines(data, writes, name):
    """Lines of `name` that came in by the kernel's copy, not by a write."""
    lines, at = 0, 0
    for n, size, copied in writes:
        if n != name:
            continue
        if copied:
            lines += data[at:at + size].count(b"\n")
        at += size
    return lines


def cut_lines(data, sizes):
    """Offsets at which a write ends but a line does not."""
    cuts, at = [], 0
    for size in sizes:
        at += size
        if data[at - 1:at] != b"\n":
            cuts.append(at)
    return cuts


# program, its arguments, stdin, output files. TRACE fills the buffer many
# times over. On threads, the census lines of the first start points (3081
# cycles each) are formatted in batches on the threads and written by the
# main thread.
RUNS = [
    ("netcycles", [], "complete network of 30", complete(30), ["TRACE", "CYCLE_LENGTHS"]),
    ("netcycles", ["--threads", "4"], "complete network of 80", complete(80),
     ["TRACE", "CYCLE_LENGTHS"]),
    # Start points of thousands of long cycles: their lines reach TRACE in
    # blocks formatted on the threads, larger than the output buffer.
    ("netcycles", ["--threads", "4"], "grid of 7 x 7", grid(7), ["TRACE", "CYCLE_LENGTHS"]),
    ("netreduce", [], "ring of 3000", ring(3000) + "#\n", ["TRACE", "REDUCED"]),
    # The spool goes onto TRACE by the kernel's copy; where the kernel
    # cannot copy it, by hand, and still a line at a time at most.
    ("netcycles", [], "complete network of 80 beside a star, the spool copied",
     beside_a_star(complete(80), 1000), ["TRACE", "CYCLE_LENGTHS"]),
    ("netcycles", [], "complete network of 80 beside a star, the spool copied by hand",
     beside_a_star(complete(80), 1000), ["TRACE", "CYCLE_LENGTHS"], {"WRITE_RECORD_NO_COPY": "1"}),
]


def batching(recorder, programs):
    failures = []
    for program, program_args, what, stdin_text, files, *env in RUNS:
        results = {}
        for mode, args in (("blocks", []), ("lines", ["--line-buffered"])):
            with tempfile.TemporaryDirectory() as cwd:
                results[mode] = run(recorder, programs[program], program_args + args, stdin_text,
                                    files, cwd, env[0] if env else None)
        label = f"{' '.join([program] + program_args)} on a {what}"
        (status, blocks, block_writes), (lb_status, lines, line_writes) = results["blocks"], results["lines"]
        if status != 0 or lb_status != 0:
            failures.append(f"{label}: status {status} and {lb_status} with --line-buffered")
            continue
        for name in ["stdout"] + files:
            if blocks[name] != lines[name]:
                failures.append(f"{label}: {name} differs with --line-buffered")
            line_count = lines[name].count(b"\n")
            per_line = writes_of(line_writes, name)
            # A spool of measurement lines reaches TRACE in one copy, after the search.
            written_lines = line_count - copied_lines(lines[name], line_writes, name)
            if len(per_line) - sum(1 for n, _, c in line_writes if n == name and c) != written_lines:
                failures.append(f"{label}: {name} has {line_count} lines and {len(per_line)} writes "
                                "with --line-buffered")
            batched = writes_of(block_writes, name)
            if line_count >= 200 and len(batched) * 20 > line_count:
                failures.append(f"{label}: {name} has {line_count} lines and {len(batched)} writes")
            for mode, data, sizes in (("", blocks[name], batched), (" with --line-buffered", lines[name], per_line)):
                if sum(sizes) != len(data):
                    failures.append(f"{label}: the writes to {name}{mode} do not add up to it")
                elif cut_lines(data, sizes):
                    failures.append(f"{label}: writes to {name}{mode} end inside a line at "
                                    f"{cut_lines(data, sizes)[:5]}")
    return failures


def full_pipe():
    """A pipe whose buffer is full: the next write to it waits."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    try:
        while True:
            os.write(write_end, b"x" * 4096)
    except BlockingIOError:
        pass
    try:
        while True:
            os.write(write_end, b"x")
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    return read_end, write_end


def lines_before_standard_error(netreduce):
    """A warning on standard error comes after the lines written before it:
    while the warning waits for room on standard error, TRACE already holds
    every edge line."""
    network = ring(500) + "lonely\n"
    expected = "".join(f"edge ({a}, {b})\n" for a, b in
                       (line.split() for line in ring(500).splitlines())).encode()
    failures = []
    with tempfile.TemporaryDirectory() as cwd:
        read_end, write_end = full_pipe()
        proc = subprocess.Popen([netreduce], cwd=cwd, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=write_end)
        os.close(write_end)
        proc.stdin.write(network.encode())
        proc.stdin.close()
        trace = b""
        deadline = time.time() + 20
        while time.time() < deadline and not trace.startswith(expected):
            time.sleep(0.02)
            try:
                with open(os.path.join(cwd, "TRACE"), "rb") as f:
                    trace = f.read()
            except FileNotFoundError:  # a slow start (sanitizers) has not made it yet
                pass
        waiting = proc.poll() is None
        err = b""
        while chunk := os.read(read_end, 65536):
            err += chunk
        os.close(read_end)
        proc.wait(timeout=20)
    if not waiting or not trace.startswith(expected):
        failures.append(f"while the warning waited, TRACE held {len(trace)} bytes, "
                        f"not the {len(expected)} of the edge lines")
    if proc.returncode != 0 or b"has no partner" not in err:
        failures.append(f"the lone name gave status {proc.returncode} and {err[-100:]!r}")
    return failures


def block_real_time_signals():
    signal.pthread_sigmask(signal.SIG_BLOCK, range(signal.SIGRTMIN, signal.SIGRTMAX + 1))


def lines_while_waiting(netreduce, started_with):
    """Reading a network that comes slowly: its lines reach TRACE at once,
    also when whoever started the run blocked the real-time signals."""
    with tempfile.TemporaryDirectory() as cwd:
        proc = subprocess.Popen([netreduce], cwd=cwd, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=started_with)
        try:
            proc.stdin.write(b"a b\nb c\n")
            proc.stdin.flush()
            # Far above the promised 100 ms, for a loaded machine.
            deadline = time.time() + 20
            trace = b""
            while time.time() < deadline and b"edge (b, c)\n" not in trace:
                time.sleep(0.02)
                # A slow start (sanitizers, a busy machine) has not made it yet.
                try:
                    with open(os.path.join(cwd, "TRACE"), "rb") as f:
                        trace = f.read()
                except FileNotFoundError:
                    continue
            still_running = proc.poll() is None
            proc.stdin.write(b"#\n")
            proc.stdin.close()
            proc.wait(timeout=20)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    if trace != b"edge (a, b)\nedge (b, c)\n" or not still_running:
        return [f"while the network was still coming, TRACE held {trace!r} "
                f"({started_with.__name__ if started_with else 'plain start'})"]
    return []


def terminal_output(recorder, netreduce):
    """Standard output on a terminal is written line by line."""
    with tempfile.TemporaryDirectory() as cwd:
        log = os.path.join(cwd, "record")
        master, slave = pty.openpty()
        proc = subprocess.Popen([netreduce], cwd=cwd, stdin=subprocess.PIPE, stdout=slave,
                                stderr=subprocess.DEVNULL, env=recorded_env(recorder, log))
        os.close(slave)
        proc.stdin.write(ring(300).encode() + b"#\n")
        proc.stdin.close()
        shown = b""
        while True:
            ready, _, _ = select.select([master], [], [], 20)
            if not ready:
                break
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal closed with the program
                break
            if not chunk:
                break
            shown += chunk
        os.close(master)
        proc.wait(timeout=20)
        writes = writes_of(read_record(log), "stdout")
    lines = shown.count(b"\n")
    if proc.returncode != 0 or lines < 300 or len(writes) != lines:
        return [f"on a terminal: status {proc.returncode}, {lines} lines in {len(writes)} writes"]
    return []


def main():
    recorder, netreduce, netcycles = sys.argv[1:4]
    programs = {"netreduce": netreduce, "netcycles": netcycles}
    failures = batching(recorder, programs)
    failures += lines_before_standard_error(netreduce)
    for started_with in (None, block_real_time_signals):
        failures += lines_while_waiting(netreduce, started_with)
    failures += terminal_output(recorder, netreduce)
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
