#!/usr/bin/env python3
"""Whole netcycles runs against networkx's chordless_cycles on the same
networks, family by family with ramped sizes, and against search_floor.

For every size: netcycles and search_floor run as programs (wall time of
the whole process); networkx runs in a worker process and is timed from
reading the network file to the last cycle (the interpreter's start and
the import are left out). The distributions of netcycles and networkx must
be identical, and search_floor's outputs byte for byte those of netcycles;
a mismatch stops the script. A family stops ramping after a size on which
a run took longer than --stop seconds.

Usage: bench/peers.py [--build DIR] [--families a,b,...] [--stop 20] [--rounds 3]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time

import benchlib
import families
import iofloor

SIZES = {
    "random-sparse": [20, 30, 40, 50, 60, 70, 80, 90],
    "3-regular": [10, 20, 30, 40, 46, 50, 54, 58],
    "grid": [3, 4, 5, 6, 7, 8, 9],
    "hexagonal": [2, 3, 4, 5, 6, 7],
    "triangular": [3, 4, 5, 6, 7, 8],
    "ladder": [10, 15, 20, 25, 30, 35, 40, 60, 100, 300, 1000, 4096],
    "prism": [6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26],
    "wheel": [10, 30, 100, 300, 600, 1000, 1100, 1200, 1300],
    "complete": [10, 20, 40, 80, 120, 160, 200],
    "tree-plus": [250, 500, 1000, 2000, 4000, 8192],
    "polymer": [20, 30, 40, 50, 60, 70, 80],
    "diamonds": [2, 4, 8, 12, 16, 20, 24, 32, 64, 256, 420, 1000, 2730],
    "ring": [100, 1000, 1001, 2000, 4000, 8192],
}


def known_distribution(family, size):
    """The distribution where it is known without a search, to check runs
    on which networkx ran out of time."""
    if family == "ladder":
        return {4: size - 1} if size > 1 else {}
    if family == "wheel":
        d = {3: size}
        if size <= 1000:
            d[size] = d.get(size, 0) + 1
        return d
    if family == "ring":
        return {size: 1} if size <= 1000 else {}
    if family == "complete":
        return {3: size * (size - 1) * (size - 2) // 6} if size >= 3 else {}
    if family == "diamonds":
        return {4: size}
    return None


# Where netcycles should be at least 100 times faster.
HUNDREDFOLD = {"ladder", "wheel", "grid", "hexagonal", "triangular"}
OUTPUTS = ["stdout", "TRACE", "CYCLE_LENGTHS"]
LINE = re.compile(rb"^length\[(\d+)\] = (\d+)$", re.M)


def distribution(stdout_path):
    with open(stdout_path, "rb") as f:
        text = f.read()
    at = text.rfind(b"\nCycle length distribution;\n")
    if at < 0:
        return None
    return {int(k): int(v) for k, v in LINE.findall(text[at:]) if int(v) > 0}


def run_peer(net, timeout):
    start = time.perf_counter()
    env = dict(os.environ, PYTHONHASHSEED="0")
    try:
        done = subprocess.run([sys.executable, os.path.join(benchlib.HERE, "nx_chordless.py"), net],
                              capture_output=True, timeout=timeout, check=True, env=env)
    except subprocess.TimeoutExpired:
        return None
    report = json.loads(done.stdout)
    report["process"] = time.perf_counter() - start
    report["distribution"] = {int(k): v for k, v in report["distribution"].items()}
    return report


def floor_writes(run_dir):
    with open(os.path.join(run_dir, "stderr")) as f:
        m = re.search(r"writes: stdout (\d+) TRACE (\d+) CYCLE_LENGTHS (\d+)", f.read())
    return sum(int(x) for x in m.groups()) if m else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    benchlib.add_build_argument(parser)
    parser.add_argument("--families", default=",".join(SIZES))
    parser.add_argument("--rounds", type=int, default=3,
                        help="alternating rounds for sizes whose runs take under a second")
    parser.add_argument("--stop", type=float, default=20,
                        help="stop ramping a family after a run longer than this (s)")
    parser.add_argument("--timeout", type=float, default=60, help="limit per run (s)")
    parser.add_argument("--max-sizes", type=int, default=None, help="at most this many sizes a family")
    args = parser.parse_args()
    netcycles = benchlib.program(args.build, "netcycles", "netcycles")
    floor = benchlib.program(args.build, "bench", "search_floor")
    io_floor = benchlib.program(args.build, "bench", "io_floor")
    recorder = benchlib.program(args.build, "bench", "libwrite_recorder.so")
    work = benchlib.work_dir(args, "peers")
    import networkx
    peer_name = f"networkx {networkx.__version__}"

    rows = []
    for family in args.families.split(","):
        sizes = SIZES[family][:args.max_sizes]
        previous = None
        peer_gave_up = False
        floor_gave_up = False
        for size in sizes:
            base = benchlib.run_dir(work, f"{family}-{size}")
            net = os.path.join(base, "network.txt")
            edges = families.generate(family, size)
            with open(net, "w") as f:
                f.write(families.network_text(edges))
            prog_dir = benchlib.run_dir(base, "netcycles", parameters=True)
            floor_dir = benchlib.run_dir(base, "floor", parameters=True)

            first = benchlib.run([netcycles], net, prog_dir, args.timeout)
            if first.timed_out or first.status != 0:
                rows.append([family, size, len(edges), "-", f"> {args.timeout:g} s" if first.timed_out
                             else f"status {first.status}", "", "", "", "", "", "", "", ""])
                break
            dist = distribution(os.path.join(prog_dir, "stdout"))
            cycles = sum(dist.values())
            peer = None if peer_gave_up else run_peer(net, args.timeout)
            peer_timed_out = peer is None and not peer_gave_up
            if peer is not None and peer["distribution"] != dist:
                sys.exit(f"{family} {size}: distributions differ\n  netcycles {dist}\n"
                         f"  networkx  {peer['distribution']}")
            known = known_distribution(family, size)
            if known is not None and known != dist:
                sys.exit(f"{family} {size}: distribution {dist}, expected {known}")
            floor_limit = min(2 * args.timeout, 2 * first.wall + 5)
            ffirst = None if floor_gave_up else benchlib.run([floor, "-v"], net, floor_dir, floor_limit)
            if ffirst is not None and not ffirst.timed_out:
                if ffirst.status != 0:
                    sys.exit(f"{family} {size}: search_floor failed with status {ffirst.status}")
                differ = benchlib.same_files(prog_dir, floor_dir, OUTPUTS)
                if differ:
                    sys.exit(f"{family} {size}: search_floor's {', '.join(differ)} differ from netcycles'")
            floor_ok = ffirst is not None and not ffirst.timed_out
            writes = floor_writes(floor_dir) if floor_ok else 0
            # The output floor: the same writes, and nothing else.
            traced = benchlib.run_dir(base, "traced", parameters=True)
            plan = benchlib.run_dir(base, "plan")
            io_dir = benchlib.run_dir(base, "io")
            io_writes, files = iofloor.record_plan([netcycles], net, traced, plan, 2 * args.timeout,
                                                   recorder)
            io_first = benchlib.run([io_floor, plan], net, io_dir, args.timeout)
            differ = benchlib.same_files(prog_dir, io_dir, ["stdout"] + files)
            if io_first.status != 0 or differ:
                sys.exit(f"{family} {size}: io_floor failed or its outputs differ: {differ}")

            runners = {"netcycles": lambda: benchlib.run([netcycles], net, prog_dir, args.timeout),
                       "io": lambda: benchlib.run([io_floor, plan], net, io_dir, args.timeout)}
            if floor_ok:
                runners["floor"] = lambda: benchlib.run([floor], net, floor_dir, floor_limit)
            if peer is not None:
                runners["peer"] = lambda: run_peer(net, args.timeout)
            slowest = max(first.wall, peer["seconds"] if peer else 0)
            rounds = args.rounds if slowest < 1 else (2 if slowest < 5 else 1)
            res = benchlib.side_by_side(runners, rounds - 1)
            t_prog = benchlib.median_wall([first] + res["netcycles"])
            t_io = benchlib.median_wall([io_first] + res["io"])
            floor_runs = [r for r in [ffirst] + res.get("floor", []) if floor_ok and not r.timed_out]
            t_floor = benchlib.median_wall(floor_runs) if floor_runs else None
            peer_times = [p["seconds"] for p in [peer] + res.get("peer", []) if p]
            t_peer = benchlib.median(peer_times) if peer_times else None
            # Output-bound: millions of flushed lines, or the floor spends
            # most of its time in its writes, which its dry run (everything
            # but the write calls) shows.
            bound = writes >= 1000000
            if t_floor and 100000 <= writes < 1000000:
                dry = benchlib.run([floor, "-n"], net, floor_dir, floor_limit)
                bound = not dry.timed_out and t_floor - dry.wall >= 0.5 * t_floor
            notes = []
            if t_peer is None:
                notes.append((f"networkx over {args.timeout:g} s" if peer_timed_out else
                              f"networkx not run (over {args.stop:g} s on a smaller size)") + "; " +
                             ("distribution as expected" if known is not None else
                              "distribution not compared"))
            elif t_peer > 1 and t_prog >= t_peer:
                notes.append("**slower than networkx**")
            if family in HUNDREDFOLD and t_peer is not None and t_peer >= 0.1 and t_peer < 100 * t_prog:
                notes.append("**under 100x**")
            if bound and t_floor and t_prog > 1.5 * t_floor:
                notes.append("**over 1.5x floor**")
            if bound:
                notes.insert(0, "output-bound")
            row = [family, size, len(edges), cycles, benchlib.seconds(t_prog),
                   benchlib.seconds(t_peer) if t_peer is not None else
                   (f"> {args.timeout:g} s" if peer_timed_out else "not run"),
                   benchlib.seconds(t_floor) if t_floor else
                   (f"> {floor_limit:.0f} s" if ffirst is not None else "not run"),
                   benchlib.ratio(t_peer, t_prog) if t_peer else
                   (f"> {benchlib.ratio(args.timeout, t_prog)}" if peer_timed_out else "-"),
                   benchlib.ratio(t_prog, t_floor), f"{writes:,}", benchlib.seconds(t_io),
                   benchlib.ratio(t_prog, t_io), "; ".join(notes)]
            rows.append(row)
            print("# " + " | ".join(str(c) for c in row), file=sys.stderr)
            if t_peer is None or t_peer > args.stop:
                peer_gave_up = True
            if ffirst is not None and ffirst.timed_out:
                floor_gave_up = True
            if first.wall > args.stop or (peer_gave_up and known is None):
                break
            # The next size would likely pass the limit: growth is steep here.
            if previous and previous > 0.05 and t_prog * (t_prog / previous) > args.timeout:
                rows.append([family, "next", "", "", f"about {t_prog * t_prog / previous:.0f} s "
                             "expected, not run", "", "", "", "", "", "", "", ""])
                break
            previous = t_prog
    headers = ["family", "size", "links", "cycles", "netcycles", peer_name, "floor",
               "networkx / netcycles", "netcycles / floor", "floor writes", "output floor",
               "netcycles / output floor", "notes"]
    text = ("Whole runs against networkx.chordless_cycles(G, length_bound=1000) and "
            "search_floor; medians of up to "
            f"{args.rounds} alternating runs (fewer for runs over a second), wall time.\n\n" +
            benchlib.table(headers, rows))
    benchlib.emit(args, text)


if __name__ == "__main__":
    main()
