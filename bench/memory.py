#!/usr/bin/env python3
"""Peak memory of netcycles against the number of kept cycles, and of
netreduce against the number of points beside a model of what the set
library allocates for them.

netcycles holds a start point's cycles until its census, then only their
slots' place in the hand-out: its peak should follow the cycles kept under
the start point that keeps the most, not every cycle kept, at no more than
16 bytes and 4 a point for each of those. With --before, an earlier build
runs beside on every network, for the curve before and after.

netreduce's model: every set is a slot of the set table (a record of 40
bytes, a 2-byte flag and a 4-byte free-stack entry, with the table's
capacity doubling) and a growable array of 32-bit words that holds members
0 .. 32w-1, so a set whose largest element index is m has m/32+1 words, its
capacity rounded up to a power of two, in one heap block of at least 32
bytes, taken when the set first holds a member.

Usage: bench/memory.py [--build DIR] [--before DIR] [--repeats N]
"""
import argparse
import os
import re
import statistics
import sys

import benchlib
import families


def chunk(nbytes):
    """Heap bytes that one allocation of nbytes takes (glibc: 16-byte
    granules, 8 bytes of header, 32 at least)."""
    return max(32, (nbytes + 8 + 15) // 16 * 16)


def capacity(words):
    c = 1
    while c < words:
        c *= 2
    return c


def array_bytes(entries, size, in_order=True):
    """A growable array of `entries` elements of `size` bytes; one used out
    of order also has its flags and free stack."""
    c = capacity(max(1, entries))
    return chunk(size * c) + (0 if in_order else chunk(2 * c) + chunk(4 * c))


def set_bytes(largest_index):
    """The word arrays of one set whose largest member is largest_index."""
    return array_bytes(largest_index // 32 + 1, 4)


SLOT = 40 + 2 + 4  # set record, flag, free-stack entry


def table_bytes(slots):
    """A set table that has handed out `slots` slots. A record's word array
    takes heap blocks only once it is used, so the slots of the table's
    capacity that were never handed out cost their 46 bytes alone."""
    return capacity(max(16, slots)) * SLOT


def peak_run(build, cmd, stdin_path, cwd, timeout, repeats=1):
    """Runs cmd through the peak_memory launcher; the Result's maxrss is the
    program's own peak, the median of `repeats` runs (a small network's
    peak moves by a tenth of a MiB or two from run to run)."""
    launcher = benchlib.program(build, "bench", "peak_memory")
    report = os.path.join(cwd, "peak_kib")
    peaks = []
    for _ in range(repeats):
        r = benchlib.run([launcher, report] + cmd, stdin_path, cwd, timeout)
        if r.status != 0 or r.timed_out or not os.path.exists(report):
            return r
        with open(report) as f:
            peaks.append(int(f.read()) * 1024)
    r.maxrss = statistics.median(peaks)
    return r


def fit(xs, ys):
    """Least squares slope and intercept."""
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    slope = sxy / sxx
    return slope, my - slope * mx


def late_complete(n, before):
    """A path of `before` points read first, then the complete network on n
    points: the cycles' points have element indices of `before` and up."""
    edges = [(i, i + 1) for i in range(before - 1)]
    edges += [(before + a, before + b) for a in range(n) for b in range(a + 1, n)]
    return families._relabel(edges)


def kept_cycles(run_dir, index_of):
    """The number of points of every kept cycle, by the start point it is
    kept under: its smallest element index (start points go in ascending
    index, and a start point's cycles avoid every earlier one)."""
    by_start = {}
    with open(os.path.join(run_dir, "TRACE"), "rb") as f:
        for line in f:
            m = re.match(rb"^(\d+) links, (.*) $", line.rstrip(b"\n"))
            if m:
                points = [index_of[int(x)] for x in m.group(2).split()]
                by_start.setdefault(min(points), []).append(len(points))
    return by_start


# The shares of the work of which the last stands for the network's own
# memory, where a run bounded to triangles keeps some.
OWN_PARTS = 1000

# What a kept cycle may cost, under the start point that keeps the most.
PER_CYCLE = 16
PER_POINT = 4


def netcycles_series(args, builds, work, name, make, sizes, baseline):
    """Rows of peak memory against kept cycles, one column pair a build,
    and the least-squares slopes of peak memory over all kept cycles and
    over the cycles under the busiest start point."""
    rows = []
    xs_total, xs_busiest, ys = [], [], {label: [] for label, _ in builds}
    for size in sizes:
        edges = make(size)
        d = benchlib.run_dir(work, f"{name}-{size}".replace(" ", "-").replace(",", ""),
                             parameters=True)
        net = os.path.join(d, "network.txt")
        with open(net, "w") as f:
            f.write(families.network_text(edges))
        index_of = {}
        for a, b in edges:
            for v in (a, b):
                index_of.setdefault(int(v), len(index_of))
        peaks = {}
        for label, netcycles in builds:
            r = peak_run(args.build, [netcycles], net, d, args.timeout, args.repeats)
            if r.status != 0 or r.timed_out:
                print(f"# {name} {size}: {label} failed or timed out", file=sys.stderr)
                return rows, None
            peaks[label] = r.maxrss
        # The network's own: a run bounded to triangles keeps none of a
        # network without them. Otherwise the last of 1000 shares of the
        # work (--part), which reads the whole network and searches a few
        # of its tasks at most; the empty network's if neither can run.
        own = baseline
        b = benchlib.run_dir(work, os.path.basename(d) + "-own", parameters=True)
        r = peak_run(args.build, [builds[-1][1], "--max-length", "3"], net, b, args.timeout,
                     args.repeats)
        if r.status == 0 and not r.timed_out and \
                os.path.getsize(os.path.join(b, "CYCLE_LENGTHS")) == 0:
            own = r.maxrss
        else:
            r = peak_run(args.build, [builds[-1][1], "--part", f"{OWN_PARTS}/{OWN_PARTS}"], net, b,
                         args.timeout, args.repeats)
            if r.status == 0 and not r.timed_out:
                own = r.maxrss
        by_start = kept_cycles(d, index_of)
        total = sum(len(v) for v in by_start.values())
        busiest = max(by_start.values(), key=len) if by_start else []
        points = sum(busiest) / len(busiest) if busiest else 0
        allowed = len(busiest) * (PER_CYCLE + PER_POINT * points)
        xs_total.append(total)
        xs_busiest.append(len(busiest))
        row = [name, size, len(index_of), f"{total:,}", f"{len(busiest):,}", f"{points:.1f}"]
        for label, _ in builds:
            ys[label].append(peaks[label])
            row.append(mib(peaks[label]))
        over = peaks[builds[-1][0]] - own
        row += [mib(own), mib(own + allowed), benchlib.ratio(over, allowed) if allowed else "-"]
        rows.append(row)
        print(f"# {name} {size}: {total} cycles, {len(busiest)} under one start point, "
              + ", ".join(f"{label} {peaks[label] / 2**20:.1f} MiB" for label, _ in builds),
              file=sys.stderr)
    slopes = None
    if len(xs_total) > 1:
        slopes = [name]
        for label, _ in builds:
            slopes.append(f"{fit(xs_total, ys[label])[0]:.0f} B")
        busy = fit(xs_busiest, ys[builds[-1][0]])[0] if len(set(xs_busiest)) > 1 else None
        slopes.append(f"{busy:.0f} B" if busy is not None else "-")
    return rows, slopes


def netreduce_model(edges):
    index_of = {}
    for a, b in edges:
        for v in (a, b):
            index_of.setdefault(v, len(index_of))
    n = len(index_of)
    top = [0] * n  # largest neighbour index of each point
    for a, b in edges:
        ia, ib = index_of[a], index_of[b]
        top[ia] = max(top[ia], ib)
        top[ib] = max(top[ib], ia)
    name_and_subsumed = sum(2 * set_bytes(i) for i in range(n))
    nbhd = sum(set_bytes(top[i]) for i in range(n))
    return n, name_and_subsumed, nbhd


def mib(n):
    return f"{n / 2**20:.1f} MiB"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    benchlib.add_build_argument(parser)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--repeats", type=int, default=3,
                        help="runs of each netcycles measurement, of which the median peak counts")
    parser.add_argument("--before", default=None,
                        help="a build directory of an earlier version, measured beside")
    args = parser.parse_args()
    netcycles = benchlib.program(args.build, "netcycles", "netcycles")
    netreduce = benchlib.program(args.build, "netreduce", "netreduce")
    work = benchlib.work_dir(args, "memory")

    builds = [("peak", netcycles)]
    if args.before:
        builds = [("before", benchlib.program(args.before, "netcycles", "netcycles")),
                  ("after", netcycles)]
    empty = os.path.join(work, "empty.txt")
    with open(empty, "w") as f:
        f.write("#\n")
    d = benchlib.run_dir(work, "netcycles-empty", parameters=True)
    base_cycles = peak_run(args.build, [netcycles], empty, d, args.timeout, args.repeats).maxrss

    def shuffled(make):
        # Numbered as users number them: the set words follow the element
        # indices, which follow the order of first appearance.
        return lambda n: families.shuffled(make(n), 15)

    series = [
        ("random sparse", shuffled(families.random_sparse), [70, 80, 90, 100]),
        ("3-regular", shuffled(families.cubic), [48, 54, 60, 64]),
        ("grid", shuffled(families.grid), [5, 6, 7]),
        ("polymer", shuffled(families.polymer), [40, 46, 52, 57]),
        ("complete", shuffled(families.complete), [40, 80, 120, 160, 200]),
        ("complete after 4096 points", lambda n: late_complete(n, 4096), [20, 40, 60, 80, 100]),
    ]
    all_rows, slopes = [], []
    for name, make, sizes in series:
        rows, slope = netcycles_series(args, builds, work, name, make, sizes, base_cycles)
        all_rows += rows
        if slope:
            slopes.append(slope)
    out = []
    labels = [label for label, _ in builds]
    out.append(
        f"netcycles: peak resident memory (median of {args.repeats} runs) against kept cycles, in all and under the start "
        "point that keeps the most (the busiest), shuffled networks. The network's own "
        "memory is the peak of a run with --max-length 3 where that keeps no cycle (no "
        f"triangle), else that of the last of {OWN_PARTS} shares of its work (--part "
        f"{OWN_PARTS}/{OWN_PARTS}: it reads the whole network and searches a few of its tasks at "
        f"most); an empty network peaks at {mib(base_cycles)}. The bound is the "
        f"network's own plus {PER_CYCLE} bytes and {PER_POINT} a point for each cycle under "
        "the busiest start point; the last column is what the run takes above the network's "
        f"own, over what the bound allows.\n\n"
        + benchlib.table(["network", "size", "points", "kept cycles", "under the busiest",
                          "its mean points"] + [f"{label} peak RSS" for label in labels]
                         + ["network's own", "bound", "(RSS - own) / allowance"], all_rows))
    out.append(
        "Least-squares slope of peak memory over all kept cycles (a bytes figure near 0 "
        "means that memory does not grow with them), and over the cycles under the busiest "
        "start point:\n\n"
        + benchlib.table(["network"] + [f"{label}, over all cycles" for label in labels]
                         + ["over the busiest start point's"], slopes))

    d = benchlib.run_dir(work, "netreduce-empty")
    base_reduce = peak_run(args.build, [netreduce], empty, d, args.timeout).maxrss
    rows, xs, ys = [], [], []
    for n in [1024, 2048, 4096, 8192, 16384]:
        links = 6 * n
        edges = families.random_links(n, links)
        d = benchlib.run_dir(work, f"netreduce-{n}")
        net = os.path.join(d, "network.txt")
        with open(net, "w") as f:
            f.write(families.network_text(edges))
        r = peak_run(args.build, [netreduce], net, d, args.timeout)
        if r.status != 0 or r.timed_out:
            print(f"# netreduce {n}: failed or timed out", file=sys.stderr)
            break
        points, fixed, nbhd = netreduce_model(edges)
        table = table_bytes(3 * points + 4)
        # The names (short strings are held in place) and the index: one
        # 8-byte entry a slot, at most half of them used.
        universe = array_bytes(points, 32) + capacity(2 * points) * 8
        model = fixed + nbhd + table + universe
        xs.append(n)
        ys.append(r.maxrss)
        rows.append([n, links, mib(r.maxrss), f"{(r.maxrss - base_reduce) / n:,.0f} B",
                     mib(fixed), mib(nbhd), mib(table), mib(universe), mib(model),
                     benchlib.ratio(r.maxrss - base_reduce, model)])
        print(f"# netreduce {n}: {r.maxrss / 2**20:.1f} MiB", file=sys.stderr)
    out.append("netreduce: peak resident memory against points (random networks, 6 links a "
               f"point; an empty network peaks at {mib(base_reduce)}, subtracted for the "
               "per-point figure). Model: the word arrays of each point's three sets (its name "
               "and its subsumed set hold its own index i, so they have i/32+1 words; its "
               "neighbourhood reaches its largest neighbour's index), the set table, and the "
               "universe with its hash index.\n\n" +
               benchlib.table(["points", "links", "peak RSS", "per point", "model: name + subsumed",
                               "model: NBHD", "model: set table", "model: universe",
                               "model: total", "(RSS - empty) / model"], rows))
    benchlib.emit(args, "\n\n".join(out))


if __name__ == "__main__":
    main()
