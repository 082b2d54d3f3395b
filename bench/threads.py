#!/usr/bin/env python3
"""netcycles --threads N against --threads 1, on networks numbered as users
number them (families.shuffled): the wall time of each thread count, its
speed-up over one thread, and its peak memory. Every run's files and
standard output must equal the one-thread run's.

    bench/threads.py [--threads 2,4,8,14] [--sizes grid=8;random-sparse=110] [--rounds 3]
"""
import argparse
import os
import shutil
import sys

import benchlib
import families

# Networkx's 60 s sizes of the search-bound families, and an output-bound one.
DEFAULT_SIZES = "grid=8;triangular=8;3-regular=72;random-sparse=110;prism=34;polymer=38;complete=200"
OUTPUTS = ["stdout", "stderr", "TRACE", "CYCLE_LENGTHS"]


def parse_sizes(text):
    chosen = []
    for item in text.split(";"):
        if item:
            family, _, sizes = item.partition("=")
            chosen += [(family, int(s)) for s in sizes.split(",")]
    return chosen


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    benchlib.add_build_argument(parser)
    parser.add_argument("--threads", default="2,4,8,14", help="thread counts besides 1")
    parser.add_argument("--sizes", default=DEFAULT_SIZES, help="family=size;... (default: %(default)s)")
    parser.add_argument("--seed", type=int, default=15, help="seed of the shuffled order")
    parser.add_argument("--rounds", type=int, default=3, help="runs of each thread count")
    parser.add_argument("--timeout", type=float, default=600, help="cap of a single run, seconds")
    args = parser.parse_args()
    netcycles = benchlib.program(args.build, "netcycles", "netcycles")
    counts = [1] + [int(t) for t in args.threads.split(",")]
    work = benchlib.work_dir(args, "threads")

    headers = ["network", "cycles"] + [f"{t} thread{'s' if t > 1 else ''}" for t in counts] + \
        [f"speed-up at {t}" for t in counts[1:]] + ["memory at 1", f"memory at {counts[-1]}"]
    rows = []
    for family, size in parse_sizes(args.sizes):
        base = benchlib.run_dir(work, f"{family}-{size}")
        net = os.path.join(base, "network.txt")
        with open(net, "w") as f:
            f.write(families.network_text(families.shuffled(families.generate(family, size),
                                                            args.seed)))
        dirs = {t: benchlib.run_dir(base, f"threads-{t}", parameters=True) for t in counts}
        runners = {t: (lambda t=t: benchlib.run([netcycles, "--threads", str(t)], net, dirs[t],
                                                args.timeout, stderr_name="stderr"))
                   for t in counts}
        results = benchlib.side_by_side(runners, args.rounds)
        for t in counts[1:]:
            differ = benchlib.same_files(dirs[1], dirs[t], OUTPUTS)
            if differ:
                sys.exit(f"{family} {size}: --threads {t} differs from one thread in {differ}")
        with open(os.path.join(dirs[1], "CYCLE_LENGTHS")) as f:
            cycles = sum(1 for _ in f)
        walls = {t: benchlib.median_wall(results[t]) for t in counts}
        memory = {t: max(r.maxrss for r in results[t]) for t in counts}
        rows.append([f"{family} {size}", f"{cycles:,}"] +
                    [benchlib.seconds(walls[t]) for t in counts] +
                    [benchlib.ratio(walls[1], walls[t]) for t in counts[1:]] +
                    [f"{memory[1] / 2**20:.0f} MiB", f"{memory[counts[-1]] / 2**20:.0f} MiB"])
        print(benchlib.table(headers, rows[-1:]), file=sys.stderr)
        if not args.work:
            # Gigabytes of TRACE left in the page cache would make the next
            # networks' runs find their fresh pages slowly.
            shutil.rmtree(base, ignore_errors=True)
    benchlib.emit(args, benchlib.table(headers, rows))


if __name__ == "__main__":
    main()
