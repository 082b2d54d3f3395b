"""Shared pieces of the benchmark scripts: running a program on an input in
a directory of its own with its wall time, CPU time and peak memory, runs
side by side in alternating order, medians and Markdown tables."""
import atexit
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)


def add_build_argument(parser):
    parser.add_argument("--build", default=os.path.join(REPO, "build"),
                        help="build directory (default: %(default)s)")
    parser.add_argument("--work", default=None,
                        help="directory for inputs and run directories (default: a new temporary one)")
    parser.add_argument("--out", default=None, help="also write the Markdown result to this file")


def program(build, *parts):
    path = os.path.join(build, *parts)
    if not os.access(path, os.X_OK):
        sys.exit(f"missing {path}: build with cmake --build {build}")
    return path


def work_dir(args, name):
    if args.work:
        path = os.path.join(os.path.abspath(args.work), name)
        os.makedirs(path, exist_ok=True)
        return path
    path = tempfile.mkdtemp(prefix=f"bench-{name}-")
    # Outputs of big runs reach hundreds of megabytes: gone when done.
    atexit.register(shutil.rmtree, path, ignore_errors=True)
    return path


def run_dir(base, name, parameters=False):
    path = os.path.join(base, name)
    os.makedirs(path, exist_ok=True)
    if parameters:
        shutil.copy(os.path.join(HERE, "PARAMETERS"), os.path.join(path, "PARAMETERS"))
    return path


class Result:
    def __init__(self, wall, user, system, maxrss_kb, status, timed_out):
        self.wall = wall
        self.cpu = user + system
        self.user = user
        self.system = system
        self.maxrss = maxrss_kb * 1024
        self.status = status
        self.timed_out = timed_out


def run(cmd, stdin_path, cwd, timeout, stdout_name="stdout", stderr_name="stderr"):
    """Runs cmd in cwd with stdin from stdin_path and standard output and
    error into files there. Returns its Result; a run past `timeout` seconds
    is killed and marked."""
    with open(stdin_path, "rb") as fin, \
            open(os.path.join(cwd, stdout_name), "wb") as fout, \
            open(os.path.join(cwd, stderr_name), "wb") as ferr:
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdin=fin, stdout=fout, stderr=ferr, cwd=cwd)
        killed = []

        def kill():
            killed.append(True)
            proc.kill()

        timer = threading.Timer(timeout, kill)
        timer.start()
        try:
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            timer.cancel()
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
    return Result(wall, usage.ru_utime, usage.ru_stime, usage.ru_maxrss, proc.returncode,
                  bool(killed))


def run_piped(cmd, stdin_path, cwd, timeout, stdout_name="stdout"):
    """As run, but standard output goes through a pipe that is read as it
    comes: returns the Result and the chunks as (seconds since start,
    bytes). A program's flushes so show when each part of its work ended.
    The bytes are saved to stdout_name afterwards."""
    chunks = []
    with open(stdin_path, "rb") as fin, open(os.path.join(cwd, "stderr"), "wb") as ferr:
        read_end, write_end = os.pipe()
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdin=fin, stdout=write_end, stderr=ferr, cwd=cwd)
        os.close(write_end)

        def drain():
            while True:
                data = os.read(read_end, 1 << 20)
                if not data:
                    break
                chunks.append((time.perf_counter() - start, data))

        reader = threading.Thread(target=drain)
        reader.start()
        killed = []

        def kill():
            killed.append(True)
            proc.kill()

        timer = threading.Timer(timeout, kill)
        timer.start()
        try:
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            timer.cancel()
        wall = time.perf_counter() - start
        reader.join()
        os.close(read_end)
        proc.returncode = os.waitstatus_to_exitcode(status)
    with open(os.path.join(cwd, stdout_name), "wb") as f:
        for _, data in chunks:
            f.write(data)
    return (Result(wall, usage.ru_utime, usage.ru_stime, usage.ru_maxrss, proc.returncode,
                   bool(killed)), chunks)


def side_by_side(runners, rounds):
    """runners: {label: zero-argument function returning a Result}. Runs
    every runner once per round, rotating the order from round to round,
    and returns {label: [Result, ...]}."""
    labels = list(runners)
    results = {label: [] for label in labels}
    for r in range(rounds if labels else 0):
        order = labels[r % len(labels):] + labels[:r % len(labels)]
        for label in order:
            results[label].append(runners[label]())
    return results


def median(values):
    return statistics.median(values)


def median_wall(results):
    return median([r.wall for r in results])


def median_cpu(results):
    return median([r.cpu for r in results])


def seconds(t):
    if t is None:
        return "-"
    if t >= 100:
        return f"{t:.0f} s"
    if t >= 1:
        return f"{t:.2f} s"
    if t >= 0.001:
        return f"{t * 1000:.1f} ms"
    if t >= 1e-6:
        return f"{t * 1e6:.1f} us"
    return f"{t * 1e9:.1f} ns"


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "-"
    q = a / b
    if q >= 100:
        return f"{q:.0f}x"
    if q >= 10:
        return f"{q:.1f}x"
    return f"{q:.2f}x"


def table(headers, rows):
    lines = ["| " + " | ".join(headers) + " |",
             "|" + "|".join("---" for _ in headers) + "|"]
    for row in rows:
        lines.append("| " + " | ".join(str(c) for c in row) + " |")
    return "\n".join(lines)


def emit(args, text):
    print(text)
    sys.stdout.flush()
    if args.out:
        with open(args.out, "w") as f:
            f.write(text + "\n")


def same_files(dir_a, dir_b, names):
    """Names of the files that differ between the two run directories."""
    import filecmp
    return [n for n in names
            if not filecmp.cmp(os.path.join(dir_a, n), os.path.join(dir_b, n), shallow=False)]
