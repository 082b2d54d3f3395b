#!/usr/bin/env python3
"""Runs setlib_bench and tabulates it: element lookups on the hash index
against the plain scan, side by side in one run, and the other set
operations by universe size (medians of the repetitions).

Usage: bench/setlib.py [--build DIR] [--repetitions 5] [--min-time 0.2]
"""
import argparse
import json
import re
import subprocess

import benchlib


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    benchlib.add_build_argument(parser)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--min-time", default="0.2")
    args = parser.parse_args()
    bench = benchlib.program(args.build, "bench", "setlib_bench")
    done = subprocess.run([bench, "--benchmark_format=json",
                           f"--benchmark_repetitions={args.repetitions}",
                           "--benchmark_report_aggregates_only=true",
                           f"--benchmark_min_time={args.min_time}"],
                          capture_output=True, check=True, timeout=900)
    report = json.loads(done.stdout)
    times = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = re.sub(r"_median$", "", b["name"])
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        times[name] = b["real_time"] * scale

    lookups, others = [], []
    for op, per in (("AddToUniverse", "a whole universe of n names"),
                    ("IndexInUniverse", "one lookup"), ("AddToSet", "one element by name")):
        for n in (1024, 4096, 16384):
            h, s = times.get(f"BM_{op}/hash/{n}"), times.get(f"BM_{op}/scan/{n}")
            lookups.append([op, per, n, benchlib.seconds(h), benchlib.seconds(s),
                            benchlib.ratio(s, h)])
    for op, per in (("AddIndexToSet", "one element"), ("UnionSets", "union of two sets, destroyed"),
                    ("IsSubset", "a true subset test"), ("GetSetIndices", "n/8 + n/16 members"),
                    ("ForEachIndex", "n/8 + n/16 members")):
        others.append([op, per] + [benchlib.seconds(times.get(f"BM_{op}/{n}"))
                                   for n in (1024, 4096, 16384)])
    text = (f"setlib_bench, medians of {args.repetitions} repetitions.\n\n" +
            benchlib.table(["operation", "timed", "n", "hash index", "scan", "scan / hash"],
                           lookups) + "\n\n" +
            benchlib.table(["operation", "timed", "n = 1024", "n = 4096", "n = 16384"], others))
    benchlib.emit(args, text)


if __name__ == "__main__":
    main()
