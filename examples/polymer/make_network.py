#!/usr/bin/env python3
"""Writes a bead-spring polymer network in the network text format.

Chains of v_a a-beads then v_b b-beads run between crosslinks. Beads are
numbered so that the name number tells the kind of point, as PARAMETERS
expects: a-beads 1 .. N*v_a, b-beads up to (v_a+v_b)*N, crosslinks above.
A few chains hang from one crosslink only (dangling ends), which netreduce
removes.
"""
import random

N, V_A, V_B = 40, 3, 2          # chains, a-beads and b-beads per chain
CROSSLINKS, FUNCTIONALITY = 26, 3
DANGLING = 2                    # chains with one free end

rng = random.Random(7)
first_crosslink = (V_A + V_B) * N + 1
ends = [first_crosslink + c for c in range(CROSSLINKS) for _ in range(FUNCTIONALITY)]
rng.shuffle(ends)

edges = []
a_next, b_next = 1, V_A * N + 1
for chain in range(N):
    beads = list(range(a_next, a_next + V_A)) + list(range(b_next, b_next + V_B))
    a_next += V_A
    b_next += V_B
    edges += zip(beads, beads[1:])
    edges.append((ends.pop(), beads[0]))
    if chain >= DANGLING:
        edges.append((beads[-1], ends.pop()))

for a, b in edges:
    print(a, b)
print("#")
