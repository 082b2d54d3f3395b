#!/usr/bin/env python3
"""Reduction passes of netreduce on 16384 points, against netreduce_literal
and the I/O floor, side by side.

Each run's standard output is read through a pipe as it comes. A pass
writes nothing to standard output until it has ended, and the report before
it ends with a flush, so the time between that flush and the first write
after the pass (which holds "Iteration: k") is the pass, its TRACE lines
included.

Usage: bench/passes.py [--build DIR] [--rounds 3] [--cases 16384:25000,16384:160000]
"""
import argparse
import bisect
import os
import re
import sys

import benchlib
import families
import iofloor


def phases(chunks, wall):
    """Splits a run at its pass reports: [(name, seconds)]."""
    data = b"".join(c for _, c in chunks)
    starts = []
    offset = 0
    for _, c in chunks:
        starts.append(offset)
        offset += len(c)
    times = [t for t, _ in chunks]
    out = []
    k = 1
    previous_end = None
    pos = 0
    while True:
        at = data.find(b"Iteration: %d\n" % k, pos)
        if at < 0:
            break
        idx = bisect.bisect_right(starts, at) - 1
        before = times[idx - 1] if idx > 0 else 0.0
        if k == 1:
            out.append(("read and initial report", before))
        out.append((f"pass {k}", times[idx] - before))
        previous_end = times[idx]
        pos = at + 1
        k += 1
    if previous_end is not None:
        out.append(("reports after the last pass", wall - previous_end))
    out.append(("whole run", wall))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    benchlib.add_build_argument(parser)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cases", default="16384:25000,16384:160000")
    parser.add_argument("--timeout", type=float, default=120,
                        help="limit per run, also for the literal build (default: %(default)s s)")
    args = parser.parse_args()
    netreduce = benchlib.program(args.build, "netreduce", "netreduce")
    literal = benchlib.program(args.build, "netreduce", "netreduce_literal")
    floor = benchlib.program(args.build, "bench", "io_floor")
    recorder = benchlib.program(args.build, "bench", "libwrite_recorder.so")
    work = benchlib.work_dir(args, "passes")

    sections = []
    for case in args.cases.split(","):
        points, links = (int(x) for x in case.split(":"))
        base = benchlib.run_dir(work, f"{points}-{links}")
        net = os.path.join(base, "network.txt")
        with open(net, "w") as f:
            f.write(families.network_text(families.random_links(points, links)))
        traced = benchlib.run_dir(base, "traced")
        plan = benchlib.run_dir(base, "plan")
        _, files = iofloor.record_plan([netreduce], net, traced, plan, args.timeout, recorder)
        outputs = ["stdout"] + files
        dirs = {name: benchlib.run_dir(base, name) for name in ("netreduce", "literal", "floor")}
        cmds = {"netreduce": [netreduce], "literal": [literal], "floor": [floor, plan]}

        def runner(name):
            return lambda: benchlib.run_piped(cmds[name], net, dirs[name], args.timeout)

        runners = {name: runner(name) for name in cmds}
        skip = set()
        for name, fn in runners.items():
            r, _ = fn()
            if r.timed_out and name == "literal":
                skip.add(name)
                continue
            if r.status != 0 or r.timed_out:
                sys.exit(f"{name} failed on {case}: status {r.status}")
            differ = benchlib.same_files(traced, dirs[name], outputs)
            if differ:
                sys.exit(f"{name} on {case}: {', '.join(differ)} differ from netreduce's")
        for name in skip:
            del runners[name]
        res = benchlib.side_by_side(runners, args.rounds)

        with open(os.path.join(traced, "stdout"), "rb") as f:
            deleted = [int(m) for m in re.findall(rb"n_subsumed = (\d+)", f.read())]
        split = {name: [phases(chunks, r.wall) for r, chunks in runs]
                 for name, runs in res.items() if name != "floor"}
        names = [p for p, _ in split["netreduce"][0]]
        rows = []
        for i, phase in enumerate(names):
            fast = benchlib.median([run[i][1] for run in split["netreduce"]])
            if "literal" in split and all(len(run) == len(names) for run in split["literal"]):
                lit = benchlib.median([run[i][1] for run in split["literal"]])
            else:
                lit = None
            k = phase.split()[-1]
            note = f"{deleted[int(k) - 1]} deleted" if phase.startswith("pass") else ""
            rows.append([phase, note, benchlib.seconds(fast),
                         benchlib.seconds(lit) if lit is not None else
                         (f"> {args.timeout:g} s" if "literal" in skip else "-"),
                         benchlib.ratio(lit, fast)])
        w_fast = benchlib.median_wall([r for r, _ in res["netreduce"]])
        w_floor = benchlib.median_wall([r for r, _ in res["floor"]])
        rows.append(["io_floor, whole run", "", benchlib.seconds(w_floor), "", ""])
        rows.append(["netreduce / io_floor", "", benchlib.ratio(w_fast, w_floor), "", ""])
        sections.append(f"{points} points, {links} links: {len(deleted) - (deleted[-1] == 0)} "
                        f"passes that delete, {sum(deleted)} points deleted.\n\n" +
                        benchlib.table(["phase", "", "netreduce", "netreduce_literal",
                                        "literal / netreduce"], rows))
        print(f"# {case} done", file=sys.stderr)
    text = (f"Passes: medians of {args.rounds} alternating runs (wall time).\n\n" +
            "\n\n".join(sections))
    benchlib.emit(args, text)


if __name__ == "__main__":
    main()
