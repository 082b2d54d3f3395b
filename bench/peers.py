#!/usr/bin/env python3
"""Whole netcycles runs against networkx's chordless_cycles on the same
networks, family by family with ramped sizes, and against search_floor.

Every network runs twice: in the natural order of its generator, which
suits the search, and shuffled as users number their networks (links in
random order, ends swapped, points renamed; families.shuffled). The two
orders' runs alternate, and the shuffled figures are the ones judged.

For every size: netcycles and search_floor run as programs (wall time of
the whole process); networkx runs in a worker process and is timed from
reading the network file to the last cycle (the interpreter's start and
the import are left out). The distributions of netcycles and networkx must
be identical in both orders, the two orders' physical lengths the same
multiset, and search_floor's outputs byte for byte those of netcycles; a
mismatch stops the script. Every run is killed at --timeout seconds and
shows as "> cap". A family stops ramping after a size on which netcycles
took longer than --stop seconds; networkx is not run again in an order
after it took longer than that.

Usage: bench/peers.py [--build DIR] [--families a,b,...] [--sizes grid=6,7,8]
                      [--timeout 60] [--stop 20] [--rounds 3] [--no-floors]
                      [--netcycles-args '--threads 8']
"""
import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import time

import benchlib
import families
import iofloor

# Each ramp reaches the size on which networkx needs about a minute
# (random sparse 110 points, 3-regular 72, grid 8 x 8, triangular 8 x 8,
# prism 34 rungs, complete 450, polymer 57 chains: 38 crosslinks).
SIZES = {
    "random-sparse": [20, 30, 40, 50, 60, 70, 80, 90, 100, 110],
    "3-regular": [10, 20, 30, 40, 46, 50, 54, 58, 64, 68, 72],
    "grid": [3, 4, 5, 6, 7, 8, 9],
    "hexagonal": [2, 3, 4, 5, 6, 7],
    "triangular": [3, 4, 5, 6, 7, 8],
    "ladder": [10, 15, 20, 25, 30, 35, 40, 60, 100, 300, 1000, 4096],
    "prism": [6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34],
    "wheel": [10, 30, 100, 300, 600, 1000, 1100, 1200, 1300],
    "complete": [10, 20, 40, 80, 120, 160, 200, 300, 450],
    "tree-plus": [250, 500, 1000, 2000, 4000, 8192],
    "polymer": [20, 30, 40, 50, 54, 57, 60, 70, 80],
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
ORDERS = ["natural", "shuffled"]
SEED = 15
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


def length_counts(run_dir):
    """The physical lengths of a run's cycles, as a multiset."""
    with open(os.path.join(run_dir, "CYCLE_LENGTHS"), "rb") as f:
        return collections.Counter(f)


def parse_sizes(options):
    """--sizes grid=6,7,8 (repeatable, or ';'-separated) -> {family: [sizes]}"""
    chosen = {}
    for option in options:
        for ramp in option.split(";"):
            if ramp:
                family, _, sizes = ramp.partition("=")
                if family not in SIZES:
                    sys.exit(f"--sizes: unknown family {family}")
                chosen[family] = [int(x) for x in sizes.split(",")]
    return chosen


class OrderRun:
    """One order of one network: its first netcycles run and networkx's."""

    def __init__(self, net, prog_dir):
        self.net = net
        self.dir = prog_dir
        self.first = None
        self.dist = None
        self.peer = None
        self.peer_timed_out = False

    @property
    def ok(self):
        return not self.first.timed_out and self.first.status == 0


def time_cell(t, timed_out, cap, ran=True):
    if t is not None:
        return benchlib.seconds(t)
    if timed_out:
        return f"> {cap:g} s"
    return "not run" if not ran else "-"


def ratio_cell(t_peer, peer_timed_out, t_prog, prog_timed_out, cap):
    if t_peer is not None and t_prog is not None:
        return benchlib.ratio(t_peer, t_prog)
    if peer_timed_out and t_prog is not None:
        return f"> {benchlib.ratio(cap, t_prog)}"
    if prog_timed_out and t_peer is not None:
        return f"< {benchlib.ratio(t_peer, cap)}"
    return "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    benchlib.add_build_argument(parser)
    parser.add_argument("--families", default=",".join(SIZES))
    parser.add_argument("--sizes", action="append", default=[],
                        help="FAMILY=S1,S2,...: run exactly these sizes, without the ramp's stops")
    parser.add_argument("--orders", default=",".join(ORDERS),
                        help="natural, shuffled or both (default: %(default)s)")
    parser.add_argument("--seed", type=int, default=SEED, help="seed of the shuffled order")
    parser.add_argument("--rounds", type=int, default=3,
                        help="alternating rounds for sizes whose runs take under a second")
    parser.add_argument("--stop", type=float, default=20,
                        help="stop ramping a family after a run longer than this (s)")
    parser.add_argument("--timeout", type=float, default=60,
                        help="cap on every single run (s); a run past it shows as '> cap'")
    parser.add_argument("--max-sizes", type=int, default=None, help="at most this many sizes a family")
    parser.add_argument("--no-floors", dest="floors", action="store_false",
                        help="leave out search_floor and the output floor")
    parser.add_argument("--netcycles-args", default="",
                        help="options for every netcycles run, such as '--threads 8'")
    args = parser.parse_args()
    if args.netcycles_args and args.floors:
        sys.exit("--netcycles-args: the floors run netcycles as it is; add --no-floors")
    orders = args.orders.split(",")
    if not orders or any(o not in ORDERS for o in orders):
        sys.exit("--orders: natural, shuffled or both")
    # The order that the notes judge.
    judged = "shuffled" if "shuffled" in orders else orders[0]
    chosen = parse_sizes(args.sizes)
    cap = args.timeout
    netcycles = benchlib.program(args.build, "netcycles", "netcycles")
    netcycles_command = [netcycles] + args.netcycles_args.split()
    if args.floors:
        floor = benchlib.program(args.build, "bench", "search_floor")
        io_floor = benchlib.program(args.build, "bench", "io_floor")
        recorder = benchlib.program(args.build, "bench", "libwrite_recorder.so")
    work = benchlib.work_dir(args, "peers")
    import networkx
    peer_name = f"networkx {networkx.__version__}"

    rows = []
    floor_rows = []
    for family in args.families.split(","):
        explicit = family in chosen
        sizes = chosen[family] if explicit else SIZES[family][:args.max_sizes]
        previous = None
        peer_gave_up = {o: False for o in orders}
        floor_gave_up = False
        for size in sizes:
            base = benchlib.run_dir(work, f"{family}-{size}")
            natural = families.generate(family, size)
            networks = {"natural": natural, "shuffled": families.shuffled(natural, args.seed)}
            runs = {}
            for order in orders:
                d = benchlib.run_dir(base, order)
                net = os.path.join(d, "network.txt")
                with open(net, "w") as f:
                    f.write(families.network_text(networks[order]))
                o = runs[order] = OrderRun(net, benchlib.run_dir(d, "netcycles", parameters=True))
                o.first = benchlib.run(netcycles_command, net, o.dir, cap)
                if not o.first.timed_out and o.first.status != 0:
                    sys.exit(f"{family} {size} {order}: netcycles failed with status {o.first.status}")
                if o.ok:
                    o.dist = distribution(os.path.join(o.dir, "stdout"))
                if not peer_gave_up[order]:
                    o.peer = run_peer(net, cap)
                    o.peer_timed_out = o.peer is None
            # Every distribution at hand, of either program in either order,
            # must be the same, and the known one where it is known.
            found = [(f"netcycles {k}", o.dist) for k, o in runs.items() if o.ok] + \
                    [(f"networkx {k}", o.peer["distribution"]) for k, o in runs.items() if o.peer]
            known = known_distribution(family, size)
            if known is not None:
                found.append(("expected", known))
            if any(dist != found[0][1] for _, dist in found):
                sys.exit(f"{family} {size}: distributions differ\n" +
                         "\n".join(f"  {label}: {dist}" for label, dist in found))
            done = [o for o in runs.values() if o.ok]
            # Renaming keeps every point's class, so the lengths must agree.
            if len(done) == 2 and length_counts(done[0].dir) != length_counts(done[1].dir):
                sys.exit(f"{family} {size}: the orders' physical lengths differ")

            runners = {}
            for order, o in runs.items():
                if o.ok:
                    runners[f"netcycles {order}"] = \
                        lambda o=o: benchlib.run(netcycles_command, o.net, o.dir, cap)
                if o.peer is not None:
                    runners[f"networkx {order}"] = lambda o=o: run_peer(o.net, cap)
            j = runs[judged]
            floor_row = None
            if args.floors and j.ok:
                floor_row, floor_runners = floors(args, family, size, base, j, netcycles, floor,
                                                  io_floor, recorder, floor_gave_up)
                runners.update(floor_runners)
                if floor_row["floor_timed_out"]:
                    floor_gave_up = True
            slowest = max([o.first.wall if o.ok else cap for o in runs.values()] +
                          [o.peer["seconds"] for o in runs.values() if o.peer])
            rounds = args.rounds if slowest < 1 else (2 if slowest < 5 else 1)
            res = benchlib.side_by_side(runners, rounds - 1)

            t_prog, t_peer = {}, {}
            for order, o in runs.items():
                t_prog[order] = benchlib.median_wall([o.first] + res[f"netcycles {order}"]) \
                    if o.ok else None
                peer_times = [p["seconds"] for p in [o.peer] + res.get(f"networkx {order}", []) if p]
                t_peer[order] = benchlib.median(peer_times) if peer_times else None
            dist = found[0][1] if found else None
            row = [family, size, len(natural), sum(dist.values()) if dist is not None else "-"]
            for order, o in runs.items():
                row += [time_cell(t_prog[order], o.first.timed_out, cap),
                        time_cell(t_peer[order], o.peer_timed_out, cap, not peer_gave_up[order]),
                        ratio_cell(t_peer[order], o.peer_timed_out, t_prog[order],
                                   o.first.timed_out, cap)]
            if len(orders) == 2:
                nat, shu = runs["natural"], runs["shuffled"]
                row.append(benchlib.ratio(t_prog["shuffled"], t_prog["natural"])
                           if nat.ok and shu.ok else
                           (f"> {benchlib.ratio(cap, t_prog['natural'])}" if nat.ok else "-"))
            notes = []
            tj, pj = t_prog[judged], t_peer[judged]
            if not found or (len(found) == 1 and known is None):
                notes.append("distribution not compared")
            elif not any(label.startswith("networkx") for label, _ in found):
                notes.append("distribution as expected" if known is not None else
                             "orders' distributions agree; networkx's not at hand")
            if pj is not None and pj > 1 and (tj is None or tj >= pj):
                notes.append("**slower than networkx**")
            if family in HUNDREDFOLD and pj is not None and pj >= 0.1 and \
                    (tj is None or pj < 100 * tj):
                notes.append("**under 100x**")
            if floor_row is not None:
                t_floor = benchlib.median_wall(floor_row["floor_runs"] + res["floor"]) \
                    if floor_row["floor_runs"] else None
                t_io = benchlib.median_wall([floor_row["io_first"]] + res["io"]) \
                    if floor_row["io_first"] else None
                bound = floor_row["writes"] >= 1000000
                if t_floor and 100000 <= floor_row["writes"] < 1000000:
                    dry = benchlib.run([floor, "-n"], j.net, floor_row["dir"],
                                       floor_row["limit"])
                    bound = not dry.timed_out and t_floor - dry.wall >= 0.5 * t_floor
                if bound and t_floor and tj and tj > 1.5 * t_floor:
                    notes.append("**over 1.5x floor**")
                if bound:
                    notes.insert(0, "output-bound")
                floor_rows.append([family, size, time_cell(tj, j.first.timed_out, cap),
                                   benchlib.seconds(t_floor) if t_floor else
                                   (f"> {floor_row['limit']:.0f} s" if floor_row["floor_ran"]
                                    else "not run"),
                                   benchlib.ratio(tj, t_floor), f"{floor_row['writes']:,}",
                                   benchlib.seconds(t_io) if t_io else "-",
                                   benchlib.ratio(tj, t_io) if t_io else "-",
                                   "output-bound" if bound else ""])
            row.append("; ".join(notes))
            rows.append(row)
            print("# " + " | ".join(str(c) for c in row), file=sys.stderr)
            if not args.work:
                # Gigabytes of TRACE left in the page cache would make the
                # next networks' runs find their fresh pages slowly.
                shutil.rmtree(base, ignore_errors=True)

            for order, o in runs.items():
                if o.peer_timed_out or (not explicit and t_peer[order] is not None
                                        and t_peer[order] > args.stop):
                    peer_gave_up[order] = True
            if all(not o.ok for o in runs.values()):
                break
            if explicit:
                continue
            t_max = max(t if t is not None else cap for t in t_prog.values())
            if t_max > args.stop or (all(peer_gave_up.values()) and known is None):
                break
            # The next size would likely pass the cap: growth is steep here.
            if previous and previous > 0.05 and t_max * (t_max / previous) > cap:
                rows.append([family, "next", "", "", f"about {t_max * t_max / previous:.0f} s "
                             "expected, not run"] + [""] * (len(row) - 5))
                break
            previous = t_max

    headers = ["family", "size", "links", "cycles"]
    for order in orders:
        headers += [f"netcycles {order}", f"networkx {order}", f"networkx / netcycles {order}"]
    if len(orders) == 2:
        headers.append("netcycles shuffled / natural")
    headers.append("notes")
    text = ("Whole runs against networkx.chordless_cycles(G, length_bound=1000); medians of "
            f"up to {args.rounds} alternating runs (fewer for runs over a second), wall time, "
            f"every run capped at {cap:g} s. Shuffled: links in random order, ends swapped and "
            f"points renamed at random (seed {args.seed}); notes judge the {judged} order.\n\n" +
            benchlib.table(headers, rows))
    if floor_rows:
        text += (f"\n\nThe {judged} order against search_floor and the output floor "
                 "(io_floor making the same writes), in the same alternating runs.\n\n" +
                 benchlib.table(["family", "size", f"netcycles {judged}", "floor",
                                 "netcycles / floor", "floor writes", "output floor",
                                 "netcycles / output floor", "notes"], floor_rows))
    benchlib.emit(args, text)


def floors(args, family, size, base, j, netcycles, floor, io_floor, recorder, gave_up):
    """search_floor and the output floor on the judged order's network: the
    first runs, checked against netcycles' outputs, and their runners."""
    limit = min(args.timeout, 2 * j.first.wall + 5)
    floor_dir = benchlib.run_dir(base, "floor", parameters=True)
    out = {"dir": floor_dir, "limit": limit, "floor_ran": not gave_up, "floor_runs": [],
           "floor_timed_out": False, "writes": 0, "io_first": None}
    runners = {}
    if not gave_up:
        ffirst = benchlib.run([floor, "-v"], j.net, floor_dir, limit)
        if ffirst.timed_out:
            out["floor_timed_out"] = True
        else:
            if ffirst.status != 0:
                sys.exit(f"{family} {size}: search_floor failed with status {ffirst.status}")
            differ = benchlib.same_files(j.dir, floor_dir, OUTPUTS)
            if differ:
                sys.exit(f"{family} {size}: search_floor's {', '.join(differ)} differ from netcycles'")
            out["writes"] = floor_writes(floor_dir)
            out["floor_runs"] = [ffirst]
            runners["floor"] = lambda: benchlib.run([floor], j.net, floor_dir, limit)
    # The output floor: the same writes, and nothing else.
    traced = benchlib.run_dir(base, "traced", parameters=True)
    plan = benchlib.run_dir(base, "plan")
    io_dir = benchlib.run_dir(base, "io")
    try:
        _, files = iofloor.record_plan([netcycles], j.net, traced, plan, 2 * limit,
                                       recorder)
    except subprocess.TimeoutExpired:
        return out, runners
    io_first = benchlib.run([io_floor, plan], j.net, io_dir, args.timeout)
    differ = benchlib.same_files(j.dir, io_dir, ["stdout"] + files)
    if io_first.status != 0 or differ:
        sys.exit(f"{family} {size}: io_floor failed or its outputs differ: {differ}")
    out["io_first"] = io_first
    runners["io"] = lambda: benchlib.run([io_floor, plan], j.net, io_dir, args.timeout)
    return out, runners


if __name__ == "__main__":
    main()
