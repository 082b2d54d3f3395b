#!/usr/bin/env python3
"""netcycles --max-length K counts what networkx's chordless_cycles counts
with length_bound=K, on networks given in shuffled order. Skipped (77)
where networkx, or its chordless_cycles, is not installed.

Usage: max_length_networkx.py NETCYCLES
"""
import random
import re
import subprocess
import sys
import tempfile

try:
    import networkx as nx
except ImportError:
    sys.exit(77)
if not hasattr(nx, "chordless_cycles"):
    sys.exit(77)


def networks(rng):
    for t in range(40):
        kind = t % 4
        if kind == 0:
            g = nx.grid_2d_graph(rng.randint(3, 6), rng.randint(3, 6))
        elif kind == 1:
            g = nx.gnm_random_graph(rng.randint(10, 30), rng.randint(15, 45), seed=t)
        elif kind == 2:
            g = nx.random_regular_graph(3, 2 * rng.randint(5, 12), seed=t)
        else:
            g = nx.circular_ladder_graph(rng.randint(4, 12))
        yield nx.convert_node_labels_to_integers(g), rng.choice([3, 4, 5, 6, 8, 12, 24])


def main():
    program = sys.argv[1]
    rng = random.Random(5)
    failed = 0
    for g, bound in networks(rng):
        expected = {}
        for cycle in nx.chordless_cycles(g, length_bound=bound):
            if len(cycle) >= 3:
                expected[len(cycle)] = expected.get(len(cycle), 0) + 1
        edges = [(a, b) if rng.random() < 0.5 else (b, a) for a, b in g.edges()]
        rng.shuffle(edges)
        text = "".join(f"{a} {b}\n" for a, b in edges) + "#\n"
        with tempfile.TemporaryDirectory() as d:
            out = subprocess.run([program, "--max-length", str(bound)], input=text.encode(), cwd=d,
                                 capture_output=True, timeout=120).stdout.decode()
        got = {int(k): int(v) for k, v in re.findall(r"length\[(\d+)\] = (\d+)", out) if int(v)}
        if got != expected:
            failed += 1
            print(f"--max-length {bound} on {g}: {got}, networkx {expected}")
    print(f"{failed} of 40 networks differ from networkx")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
