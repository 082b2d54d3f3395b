#!/usr/bin/env python3
"""Runs every benchmark in turn and keeps each one's Markdown table in
RESULTS_DIR (default: bench-results in the build directory).

Usage: bench/run_all.py [--build DIR] [--results DIR] [--only setlib,reading,...]
"""
import argparse
import os
import subprocess
import sys
import time

import benchlib

STEPS = ["setlib", "reading", "passes", "peers", "memory", "chains", "threads"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(benchlib.REPO, "build"))
    parser.add_argument("--results", default=None)
    parser.add_argument("--only", default=",".join(STEPS))
    args = parser.parse_args()
    results = args.results or os.path.join(args.build, "bench-results")
    os.makedirs(results, exist_ok=True)
    started = time.perf_counter()
    for step in args.only.split(","):
        t = time.perf_counter()
        out = os.path.join(results, f"{step}.md")
        print(f"== {step}", flush=True)
        done = subprocess.run([sys.executable, os.path.join(benchlib.HERE, f"{step}.py"),
                               "--build", args.build, "--out", out])
        if done.returncode != 0:
            sys.exit(f"{step} failed with status {done.returncode}")
        print(f"== {step}: {time.perf_counter() - t:.0f} s", flush=True)
    print(f"== all: {time.perf_counter() - started:.0f} s; tables in {results}")


if __name__ == "__main__":
    main()
