"""Recording a program's writes once, for io_floor to replay."""
import os
import re
import shutil
import struct
import subprocess
import sys

WRITE = re.compile(r"^(?:\d+\s+)?write\((\d+),.*\)\s+=\s+(-?\d+)\s*$")
# Bytes that the kernel copied into a file from another (netcycles' spool of
# measurement lines): the recorder writes "copy_file_range(..., OUT, ...)",
# strace "copy_file_range(IN, NULL, OUT, NULL, SIZE, 0)".
COPY = re.compile(r"^(?:\d+\s+)?copy_file_range\((?:\.\.\.|\d+, \S+), (\d+),.*\)\s+=\s+(-?\d+)\s*$")
OPEN = re.compile(r'^(?:\d+\s+)?open(?:at)?\((?:AT_FDCWD, )?"([^"]*)", ([A-Z_|]+).*\)\s+=\s+(\d+)\s*$')


def record_plan(cmd, stdin_path, run_dir, plan_dir, timeout, recorder=None):
    """Runs cmd once in run_dir, recording its writes, and writes the plan
    for io_floor to plan_dir: the files created, every write's fd and size,
    and the bytes written to each. Returns the number of writes and the
    files' names. Writes to a file that the run did not name (a spool) are
    replayed as as many bytes to a scratch file, and bytes copied in from
    it as writes of those bytes where they were copied. The writes are recorded by the preloaded library
    `recorder` (build/bench/libwrite_recorder.so) when it is given, which
    costs little, and otherwise under the system call tracer."""
    os.makedirs(plan_dir, exist_ok=True)
    log = os.path.join(plan_dir, "calls.log")
    env = None
    if recorder:
        env = dict(os.environ, LD_PRELOAD=recorder, WRITE_RECORD=log)
    elif shutil.which("strace") is None:
        sys.exit("strace is needed to record the writes (apt-get install strace)")
    else:
        cmd = ["strace", "-f", "-e", "trace=openat,open,write,copy_file_range", "-e", "signal=none",
               "-s", "0", "-o", log] + cmd
    with open(stdin_path, "rb") as fin, open(os.path.join(run_dir, "stdout"), "wb") as fout:
        subprocess.run(cmd, stdin=fin, stdout=fout, stderr=subprocess.DEVNULL, cwd=run_dir,
                       timeout=timeout, check=False, env=env)
    files = []  # (fd, name) in the order created
    writes = []
    with open(log) as f:
        for line in f:
            m = WRITE.match(line) or COPY.match(line)
            if m:
                fd, size = int(m.group(1)), int(m.group(2))
                if size > 0:
                    writes.append((fd, size))
                continue
            m = OPEN.match(line)
            if m and "O_CREAT" in m.group(2):
                files.append((int(m.group(3)), m.group(1)))
    known = {1: os.path.join(run_dir, "stdout")}
    for fd, name in files:
        known[fd] = os.path.join(run_dir, name)
    totals = {}
    scratch = []
    for fd, size in writes:
        if fd not in known:
            if fd <= 2:
                sys.exit(f"the run wrote to descriptor {fd}, which io_floor does not replay")
            scratch.append((fd, f".io_floor_scratch_{fd}"))
            known[fd] = None
        totals[fd] = totals.get(fd, 0) + size
    for fd, name in scratch:
        with open(os.path.join(plan_dir, f"out.{fd}"), "wb") as f:
            f.write(bytes(totals[fd]))
    for fd, path in known.items():
        if path is None:
            continue
        if os.path.getsize(path) != totals.get(fd, 0):
            sys.exit(f"recorded writes to {path} do not add up to its size")
        shutil.copy(path, os.path.join(plan_dir, f"out.{fd}"))
    with open(os.path.join(plan_dir, "files"), "w") as f:
        for fd, name in files + scratch:
            f.write(f"{fd} {name}\n")
    with open(os.path.join(plan_dir, "writes"), "wb") as f:
        f.write(b"".join(struct.pack("=ii", fd, size) for fd, size in writes))
    os.remove(log)
    return len(writes), [name for _, name in files]
