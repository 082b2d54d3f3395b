#!/usr/bin/env python3
"""Writes a bead-spring polymer network in the network text format.

Diblock chains (a-beads, then b-beads) run between crosslinks of
functionality 3. Chain lengths vary from chain to chain, but the totals are
fixed so that the name number tells the kind of point, as PARAMETERS
expects: a-beads are 1 .. N*v_a, b-beads N*v_a+1 .. (v_a+v_b)*N and
crosslinks above that. A few chains hang from one crosslink only (dangling
ends), which netreduce removes.

Usage: make_network.py > network.txt   (the output is the same every time)
"""
import random

N, V_A, V_B = 40, 3, 2          # chains; mean a-beads and b-beads per chain
A_RANGE, B_RANGE = (1, 5), (1, 3)
CROSSLINKS, FUNCTIONALITY = 26, 3
DANGLING = 2                    # chains with one free end

rng = random.Random(7)


def spread(mean, low, high):
    """Bead counts per chain within [low, high] that add up to N * mean."""
    counts = [mean] * N
    for _ in range(20 * N):
        i, j = rng.randrange(N), rng.randrange(N)
        if counts[i] > low and counts[j] < high:
            counts[i] -= 1
            counts[j] += 1
    return counts


a_counts, b_counts = spread(V_A, *A_RANGE), spread(V_B, *B_RANGE)
first_crosslink = (V_A + V_B) * N + 1
ends = [first_crosslink + c for c in range(CROSSLINKS) for _ in range(FUNCTIONALITY)]
rng.shuffle(ends)

edges = []
a_next, b_next = 1, V_A * N + 1
for chain in range(N):
    beads = list(range(a_next, a_next + a_counts[chain])) + \
        list(range(b_next, b_next + b_counts[chain]))
    a_next += a_counts[chain]
    b_next += b_counts[chain]
    edges += zip(beads, beads[1:])
    edges.append((ends.pop(), beads[0]))
    if chain >= DANGLING:
        edges.append((beads[-1], ends.pop()))

for a, b in edges:
    print(a, b)
print("#")
