#!/usr/bin/env python3
"""The same cycle-rich network, searched again and again on many threads:
every run must leave what the run on one thread leaves, byte for byte.

A grid of 7 by 8 points with two links across holds some 250,000 chordless
cycles; each start point's paths split into many tasks, so the threads
race for them, finish in a different order each time, and the replay must
still give one order. The bounded runs, which cut paths in every task,
must count the same cuts. A network of crosslinks joined by chains of ten
beads has paths of some 300 points that cross the chains in one step, and
its start points, most of them beads, split into tasks beyond the chains.
--small takes a grid of 6 by 7 and fewer crosslinks, for builds that the
sanitizers slow down.

Usage: thread_stress.py NETCYCLES [--runs N] [--threads N] [--small]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

PARAMETERS = b"N = 3\nv_a = 20\nv_b = 40\nl_a = 0.5\nl_b = 1.25\nl_bound = 2\nl_linker = 1\n"
FILES = ("TRACE", "CYCLE_LENGTHS", "cycles.csv", "summary.json")
COMMANDS = {
    # Without the table the threads format the lines of the larger
    # censuses, and prepare one census while the one before is written.
    "census": [],
    "whole": ["--cycles", "cycles.csv", "--summary", "summary.json"],
    "bounded": ["--max-length", "20", "--cycles", "cycles.csv", "--summary", "summary.json"],
}


def network(width, height):
    links = []
    for r in range(height):
        for c in range(width):
            v = r * width + c
            if c + 1 < width:
                links.append((v, v + 1))
            if r + 1 < height:
                links.append((v, v + width))
    n = width * height
    links += [(3, n - 16), (n - 6, 12)]
    return ("".join(f"{a} {b}\n" for a, b in links) + "#\n").encode()


def chained(crosslinks, beads):
    """A random 3-regular network of crosslinks, each link a chain of
    beads, the points numbered at random."""
    rng = random.Random(crosslinks * 31 + beads)
    while True:
        stubs = [v for v in range(crosslinks) for _ in range(3)]
        rng.shuffle(stubs)
        pairs = {tuple(sorted(stubs[k:k + 2])) for k in range(0, len(stubs), 2)}
        if len(pairs) == len(stubs) // 2 and all(a != b for a, b in pairs):
            break
    links, n = [], crosslinks
    for a, b in sorted(pairs):
        chain = [a] + list(range(n, n + beads)) + [b]
        n += beads
        links += zip(chain, chain[1:])
    names = list(range(1, n + 1))
    rng.shuffle(names)
    return ("".join(f"{names[a]} {names[b]}\n" for a, b in links) + "#\n").encode()


def run(program, args, stdin):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "PARAMETERS"), "wb") as f:
            f.write(PARAMETERS)
        done = subprocess.run([program] + args, input=stdin, cwd=d, capture_output=True, timeout=300)
        outputs = {"status": done.returncode, "stdout": done.stdout, "stderr": done.stderr}
        for name in FILES:
            path = os.path.join(d, name)
            outputs[name] = open(path, "rb").read() if os.path.exists(path) else None
    return outputs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("netcycles")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--small", action="store_true")
    args = parser.parse_args()
    args.netcycles = os.path.realpath(args.netcycles)
    grid = network(6, 7) if args.small else network(7, 8)
    cases = [(kind, options, grid, args.runs) for kind, options in COMMANDS.items()]
    # Longer runs: fewer of them.
    cases.append(("chains", COMMANDS["whole"], chained(24 if args.small else 36, 10),
                  max(1, args.runs // 5)))
    for kind, options, stdin, runs in cases:
        one = run(args.netcycles, options, stdin)
        if one["status"] != 0 or not one["CYCLE_LENGTHS"]:
            print(f"{kind}: the run on one thread failed: {one['status']}, {one['stderr']!r}")
            return 1
        for k in range(runs):
            many = run(args.netcycles, options + ["--threads", str(args.threads)], stdin)
            differing = [name for name in one if many[name] != one[name]]
            if differing:
                print(f"{kind}: run {k + 1} on {args.threads} threads differs in {', '.join(differing)}")
                return 1
        print(f"{kind}: {runs} runs on {args.threads} threads, each that of one thread "
              f"({one['CYCLE_LENGTHS'].count(10)} cycles)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
