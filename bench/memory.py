#!/usr/bin/env python3
"""Peak memory of netcycles against the number of kept cycles, and of
netreduce against the number of points, beside a model of what the set
library allocates for them.

The model: every set is a slot of the set table (a record of 40 bytes, a
2-byte flag and a 4-byte free-stack entry, with the table's capacity
doubling) and a growable array of 32-bit words that holds members 0 ..
32w-1, so a set whose largest element index is m has m/32+1 words, its
capacity rounded up to a power of two, in one heap block of at least 32
bytes, taken when the set first holds a member. Words are taken and given
back in order, so their arrays keep no flags and no free stack (a slot
array writes those out only when a slot is given back out of turn, as the
set table's are in netcycles). A collection is the same over set slots.

Usage: bench/memory.py [--build DIR]
"""
import argparse
import os
import re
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


def peak_run(build, cmd, stdin_path, cwd, timeout):
    """Runs cmd through the peak_memory launcher; the Result's maxrss is the
    program's own peak."""
    launcher = benchlib.program(build, "bench", "peak_memory")
    report = os.path.join(cwd, "peak_kib")
    r = benchlib.run([launcher, report] + cmd, stdin_path, cwd, timeout)
    if not r.timed_out and os.path.exists(report):
        with open(report) as f:
            r.maxrss = int(f.read()) * 1024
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
    """(smallest, largest) element index of every kept cycle, from the
    TRACE blocks. A cycle is kept under its smallest point."""
    spans = []
    with open(os.path.join(run_dir, "TRACE"), "rb") as f:
        for line in f:
            m = re.match(rb"^(\d+) links, (.*) $", line.rstrip(b"\n"))
            if m:
                points = [index_of[int(x)] for x in m.group(2).split()]
                spans.append((min(points), max(points)))
    return spans


def netcycles_model(points, spans):
    """Bytes of the set table, the kept cycles' word arrays, and the
    collections, whose words span the set slots up to their last member's."""
    kept = sum(set_bytes(top) for _, top in spans)
    per_start = [0] * points
    for low, _ in spans:
        per_start[low] += 1
    # Each start point takes a slot for its path set; each kept cycle one
    # more (the copy that an equal one replaces is freed and taken again).
    slot = 2 + 2 * points
    collections = 0
    for s in range(points):
        slot += 1 + per_start[s]
        collections += array_bytes(slot // 32 + 1, 4) if per_start[s] else 0
    return table_bytes(slot), kept, collections


def netcycles_series(args, netcycles, work, name, make, sizes):
    rows, xs, ys, models = [], [], [], []
    for size in sizes:
        edges = make(size)
        d = benchlib.run_dir(work, f"{name}-{size}", parameters=True)
        net = os.path.join(d, "network.txt")
        with open(net, "w") as f:
            f.write(families.network_text(edges))
        index_of = {}
        for a, b in edges:
            for v in (a, b):
                index_of.setdefault(int(v), len(index_of))
        r = peak_run(args.build, [netcycles], net, d, args.timeout)
        if r.status != 0 or r.timed_out:
            print(f"# {name} {size}: netcycles failed or timed out", file=sys.stderr)
            break
        spans = kept_cycles(d, index_of)
        cycles = len(spans)
        table, kept, collections = netcycles_model(len(index_of), spans)
        model = table + kept + collections
        xs.append(cycles)
        ys.append(r.maxrss)
        models.append(model)
        rows.append([name, size, len(index_of), f"{cycles:,}", mib(r.maxrss), mib(table),
                     mib(kept), mib(collections), mib(model),
                     benchlib.ratio(r.maxrss, model)])
        print(f"# {name} {size}: {cycles} cycles, {r.maxrss / 2**20:.1f} MiB", file=sys.stderr)
    slope = fit(xs, ys)[0] if len(xs) > 1 else None
    model_slope = fit(xs, models)[0] if len(xs) > 1 else None
    return rows, slope, model_slope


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
    args = parser.parse_args()
    netcycles = benchlib.program(args.build, "netcycles", "netcycles")
    netreduce = benchlib.program(args.build, "netreduce", "netreduce")
    work = benchlib.work_dir(args, "memory")

    out = []
    headers = ["network", "size", "points", "kept cycles", "peak RSS", "model: set table",
               "model: cycle words", "model: collections", "model: total", "RSS / model"]
    series = [
        ("complete", families.complete, [40, 60, 80, 100, 120, 140]),
        # Numbered as users might: the set words follow the element indices,
        # which follow the order of first appearance, not the names.
        ("complete, shuffled", lambda n: families.shuffled(families.complete(n), 15),
         [40, 60, 80, 100, 120, 140]),
        ("complete after 4096 points", lambda n: late_complete(n, 4096), [20, 40, 60, 80, 100]),
    ]
    all_rows = []
    slopes = []
    for name, make, sizes in series:
        rows, slope, model_slope = netcycles_series(args, netcycles, work, name, make, sizes)
        all_rows += rows
        slopes.append([name, f"{slope:.0f} B" if slope else "-",
                       f"{model_slope:.0f} B" if model_slope else "-",
                       benchlib.ratio(slope, model_slope) if slope and model_slope else "-"])
    empty = os.path.join(work, "empty.txt")
    with open(empty, "w") as f:
        f.write("#\n")
    d = benchlib.run_dir(work, "netcycles-empty", parameters=True)
    base_cycles = peak_run(args.build, [netcycles], empty, d, args.timeout).maxrss
    d = benchlib.run_dir(work, "netreduce-empty")
    base_reduce = peak_run(args.build, [netreduce], empty, d, args.timeout).maxrss
    out.append("netcycles: peak resident memory against kept cycles (an empty network "
               f"peaks at {mib(base_cycles)}). Model: the set table at its capacity (46 bytes "
               "a slot), the kept cycles' word arrays, and the start points' collections.\n\n" + benchlib.table(headers, all_rows))
    out.append("Bytes per kept cycle (least-squares slope of peak memory over kept cycles):\n\n"
               + benchlib.table(["network", "measured", "model", "measured / model"], slopes))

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
