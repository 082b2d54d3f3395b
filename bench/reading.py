#!/usr/bin/env python3
"""Whole netreduce runs against the I/O floor (io_floor), side by side.

The floor replays the writes of a traced netreduce run on the same input
after reading the same tokens into strings, so the ratio is what netreduce
costs per byte it must move. Target: at most 3x on 16384 points and
100,000 links.

Usage: bench/reading.py [--build DIR] [--rounds 5] [--cases 16384:100000,...]
"""
import argparse
import os
import sys

import benchlib
import families
import iofloor

TARGET = 3.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    benchlib.add_build_argument(parser)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cases", default="16384:100000,16384:25000,16384:160000",
                        help="POINTS:LINKS,... (default: %(default)s)")
    parser.add_argument("--timeout", type=float, default=120)
    args = parser.parse_args()
    netreduce = benchlib.program(args.build, "netreduce", "netreduce")
    floor = benchlib.program(args.build, "bench", "io_floor")
    recorder = benchlib.program(args.build, "bench", "libwrite_recorder.so")
    work = benchlib.work_dir(args, "reading")

    rows = []
    for case in args.cases.split(","):
        points, links = (int(x) for x in case.split(":"))
        base = benchlib.run_dir(work, f"{points}-{links}")
        net = os.path.join(base, "network.txt")
        with open(net, "w") as f:
            f.write(families.network_text(families.random_links(points, links)))
        traced = benchlib.run_dir(base, "traced")
        plan = benchlib.run_dir(base, "plan")
        nwrites, files = iofloor.record_plan([netreduce], net, traced, plan, args.timeout, recorder)
        outputs = ["stdout"] + files
        prog_dir = benchlib.run_dir(base, "netreduce")
        floor_dir = benchlib.run_dir(base, "floor")
        runners = {
            "netreduce": lambda: benchlib.run([netreduce], net, prog_dir, args.timeout),
            "floor": lambda: benchlib.run([floor, plan], net, floor_dir, args.timeout),
        }
        for label, fn in runners.items():
            r = fn()
            if r.status != 0 or r.timed_out:
                sys.exit(f"{label} failed on {case}: status {r.status}")
        for d in (prog_dir, floor_dir):
            differ = benchlib.same_files(traced, d, outputs)
            if differ:
                sys.exit(f"{d}: {', '.join(differ)} differ from the traced run")
        res = benchlib.side_by_side(runners, args.rounds)
        w_prog, w_floor = benchlib.median_wall(res["netreduce"]), benchlib.median_wall(res["floor"])
        c_prog, c_floor = benchlib.median_cpu(res["netreduce"]), benchlib.median_cpu(res["floor"])
        size = sum(os.path.getsize(os.path.join(traced, n)) for n in outputs)
        met = "yes" if w_prog <= TARGET * w_floor else "**no**"
        rows.append([points, links, f"{size / 1e6:.1f} MB", nwrites,
                     benchlib.seconds(w_prog), benchlib.seconds(w_floor),
                     benchlib.ratio(w_prog, w_floor),
                     benchlib.seconds(c_prog), benchlib.seconds(c_floor),
                     benchlib.ratio(c_prog, c_floor),
                     met if (points, links) == (16384, 100000) else ""])
        print(f"# {case}: netreduce {w_prog:.3f} s, floor {w_floor:.3f} s", file=sys.stderr)
    text = (f"Reading: whole netreduce runs against io_floor, medians of {args.rounds} "
            "alternating runs (wall and CPU time).\n\n" +
            benchlib.table(["points", "links", "output", "writes", "netreduce", "floor",
                            "ratio", "netreduce CPU", "floor CPU", "CPU ratio",
                            f"target <= {TARGET:g}x"], rows))
    benchlib.emit(args, text)


if __name__ == "__main__":
    main()
