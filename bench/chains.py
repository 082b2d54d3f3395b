#!/usr/bin/env python3
"""netcycles on polymer-like networks whose chains have 4 beads and 10
beads: the same 3-regular network of crosslinks, the same cycles, only
longer (families.chains). Reports each one's wall time per cycle and their
ratio, shuffled (families.shuffled) and in the natural order. The search
crosses a chain's beads as one step, so the ratio stays well below the
ratio of the cycles' lengths; what grows with the beads is the work on
each point of a kept cycle and its TRACE line.

    bench/chains.py [--sizes 30,34,38] [--rounds 3]
"""
import argparse
import os
import sys

import benchlib
import families


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    benchlib.add_build_argument(parser)
    parser.add_argument("--sizes", default="30,34,38", help="crosslink counts (default: %(default)s)")
    parser.add_argument("--orders", default="shuffled,natural")
    parser.add_argument("--seed", type=int, default=15, help="seed of the shuffled order")
    parser.add_argument("--rounds", type=int, default=3, help="runs of each network")
    parser.add_argument("--timeout", type=float, default=600, help="cap of a single run, seconds")
    args = parser.parse_args()
    netcycles = benchlib.program(args.build, "netcycles", "netcycles")
    work = benchlib.work_dir(args, "chains")

    headers = ["crosslinks", "order", "cycles", "points a cycle, 4 / 10", "4 beads", "10 beads",
               "per cycle, 4 / 10", "10 / 4"]
    rows = []
    for size in [int(s) for s in args.sizes.split(",")]:
        for order in args.orders.split(","):
            base = benchlib.run_dir(work, f"{size}-{order}")
            dirs, nets = {}, {}
            for beads in (4, 10):
                edges = families.generate(f"chains-{beads}", size)
                if order == "shuffled":
                    edges = families.shuffled(edges, args.seed)
                nets[beads] = os.path.join(base, f"chains-{beads}.txt")
                with open(nets[beads], "w") as f:
                    f.write(families.network_text(edges))
                dirs[beads] = benchlib.run_dir(base, f"beads-{beads}", parameters=True)
            runners = {b: (lambda b=b: benchlib.run([netcycles], nets[b], dirs[b], args.timeout))
                       for b in (4, 10)}
            results = benchlib.side_by_side(runners, args.rounds)
            cycles, points = {}, {}
            for b in (4, 10):
                with open(os.path.join(dirs[b], "CYCLE_LENGTHS")) as f:
                    cycles[b] = sum(1 for _ in f)
                with open(os.path.join(dirs[b], "TRACE")) as f:
                    lengths = [int(line.split()[0]) for line in f if " links, " in line]
                points[b] = sum(lengths) / max(1, len(lengths))
            if cycles[4] != cycles[10]:
                sys.exit(f"{size} crosslinks: {cycles[4]} cycles with 4 beads, {cycles[10]} with 10")
            walls = {b: benchlib.median_wall(results[b]) for b in (4, 10)}
            per = {b: walls[b] / max(1, cycles[b]) for b in (4, 10)}
            rows.append([str(size), order, f"{cycles[4]:,}", f"{points[4]:.0f} / {points[10]:.0f}",
                         benchlib.seconds(walls[4]), benchlib.seconds(walls[10]),
                         f"{benchlib.seconds(per[4])} / {benchlib.seconds(per[10])}",
                         benchlib.ratio(walls[10], walls[4])])
            print(benchlib.table(headers, rows[-1:]), file=sys.stderr)
    benchlib.emit(args, benchlib.table(headers, rows))


if __name__ == "__main__":
    main()
