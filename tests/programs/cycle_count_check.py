#!/usr/bin/env python3
"""Every chordless cycle is counted once, whatever the order of the pairs.

Runs netcycles on small graphs, each read in several orders, and compares
its size distribution with a brute-force count of induced cycles.
Usage: cycle_count_check.py NETCYCLES
"""
import itertools
import os
import random
import re
import subprocess
import sys
import tempfile


def induced_cycles(nodes, edges):
    """Every chordless cycle, as a frozenset of its points: brute force."""
    adjacent = {v: set() for v in nodes}
    for a, b in edges:
        if a != b:
            adjacent[a].add(b)
            adjacent[b].add(a)
    found = []
    for size in range(3, len(nodes) + 1):
        for subset in itertools.combinations(nodes, size):
            members = set(subset)
            if any(len(adjacent[v] & members) != 2 for v in subset):
                continue
            seen, stack = {subset[0]}, [subset[0]]
            while stack:
                for w in adjacent[stack.pop()] & members:
                    if w not in seen:
                        seen.add(w)
                        stack.append(w)
            if len(seen) == size:
                found.append(frozenset(subset))
    return found


def induced_cycle_counts(nodes, edges):
    counts = {}
    for cycle in induced_cycles(nodes, edges):
        counts[len(cycle)] = counts.get(len(cycle), 0) + 1
    return counts


def distribution(netcycles, pairs):
    with tempfile.TemporaryDirectory() as run:
        text = "".join(f"{a} {b}\n" for a, b in pairs) + "#\n"
        out = subprocess.run([netcycles], input=text.encode(), cwd=run,
                             capture_output=True, check=True).stdout.decode()
    return {int(k): int(v) for k, v in re.findall(r"^length\[(\d+)\] = (\d+)$", out, re.M)
            if int(v) > 0}


def families(rng):
    yield "complete-5", [(a, b) for a, b in itertools.combinations(range(5), 2)]
    outer = [(i, (i + 1) % 5) for i in range(5)]
    spokes = [(i, i + 5) for i in range(5)]
    inner = [(5 + i, 5 + (i + 2) % 5) for i in range(5)]
    yield "petersen", outer + spokes + inner
    yield "grid-3x4", [((r, c), (r, c + 1)) for r in range(3) for c in range(3)] + \
                      [((r, c), (r + 1, c)) for r in range(2) for c in range(4)]
    yield "wheel-7", [(0, i) for i in range(1, 8)] + [(i, i % 7 + 1) for i in range(1, 8)]
    yield "cube", [(a, b) for a in range(8) for b in range(a + 1, 8) if bin(a ^ b).count("1") == 1]
    yield "k33", [(a, b) for a in range(3) for b in range(3, 6)]
    for k in range(6):
        n = rng.randint(6, 11)
        yield f"random-{k}", [(a, b) for a, b in itertools.combinations(range(n), 2)
                              if rng.random() < 0.35]


def main():
    netcycles = os.path.realpath(sys.argv[1])
    rng = random.Random(2026)
    failures = 0
    for name, edges in families(rng):
        names = {v: f"p{i}" for i, v in enumerate(sorted({v for e in edges for v in e}, key=str))}
        pairs = [(names[a], names[b]) for a, b in edges]
        expected = induced_cycle_counts(list(names.values()), pairs)
        before = failures
        for order in range(4):
            shuffled = [(b, a) if rng.random() < 0.5 else (a, b) for a, b in pairs]
            rng.shuffle(shuffled)
            got = distribution(netcycles, shuffled)
            if got != expected:
                failures += 1
                print(f"FAIL {name} order {order}: got {got}, expected {expected}")
                print("".join(f"{a} {b}\n" for a, b in shuffled))
        if failures == before:
            print(f"ok   {name}: {expected}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
