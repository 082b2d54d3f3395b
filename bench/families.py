#!/usr/bin/env python3
"""Network families for the benchmarks, in the network text format.

Every family is deterministic: the same family and size give the same bytes
on every run. Point names are numbers from 1 upward.

The generators number the points in the order that suits the search (the
natural order: neighbours close in number, links listed point by point).
Users' networks come numbered otherwise, so `--shuffle SEED` lists the
links in random order, swaps the two ends of each at random and renames
the points by a random permutation, all from SEED.

Usage: families.py [--shuffle SEED] FAMILY SIZE > network.txt
       families.py --list
"""
import os
import random
import sys


def _relabel(edges):
    """Names 1, 2, ... in order of first appearance, as strings."""
    names = {}
    out = []
    for a, b in edges:
        for v in (a, b):
            if v not in names:
                names[v] = str(len(names) + 1)
        out.append((names[a], names[b]))
    return out


def random_sparse(n, seed=1, degree=3.0):
    """G(n, m) with m = degree * n / 2 links, over a spanning random tree so
    that every point appears."""
    rng = random.Random(seed * 7919 + n)
    order = list(range(n))
    rng.shuffle(order)
    edges = set()
    for k in range(1, n):
        a, b = order[k], order[rng.randrange(k)]
        edges.add((min(a, b), max(a, b)))
    target = max(int(degree * n / 2), n - 1)
    while len(edges) < target:
        a, b = rng.randrange(n), rng.randrange(n)
        if a != b:
            edges.add((min(a, b), max(a, b)))
    edges = sorted(edges)
    rng.shuffle(edges)
    return _relabel(edges)


def random_links(n, m, seed=1):
    """Exactly m distinct links over n points, every point on at least one."""
    rng = random.Random(seed * 104729 + n * 31 + m)
    edges = set()
    order = list(range(n))
    rng.shuffle(order)
    for k in range(0, n - 1, 2):  # a perfect matching first: every point appears
        a, b = order[k], order[k + 1]
        edges.add((min(a, b), max(a, b)))
    if n % 2:
        a, b = order[-1], order[0]
        edges.add((min(a, b), max(a, b)))
    while len(edges) < m:
        a, b = rng.randrange(n), rng.randrange(n)
        if a != b:
            edges.add((min(a, b), max(a, b)))
    edges = sorted(edges)
    rng.shuffle(edges)
    return _relabel(edges)


def cubic(n, seed=1):
    """A random simple 3-regular network on n (even) points, by pairing."""
    if n % 2:
        n += 1
    rng = random.Random(seed * 6007 + n)
    while True:
        stubs = [v for v in range(n) for _ in range(3)]
        rng.shuffle(stubs)
        edges = set()
        ok = True
        for k in range(0, len(stubs), 2):
            a, b = stubs[k], stubs[k + 1]
            e = (min(a, b), max(a, b))
            if a == b or e in edges:
                ok = False
                break
            edges.add(e)
        if ok:
            edges = sorted(edges)
            rng.shuffle(edges)
            return _relabel(edges)


def grid(k):
    """The k x k square lattice."""
    edges = []
    for r in range(k):
        for c in range(k):
            v = r * k + c
            if c + 1 < k:
                edges.append((v, v + 1))
            if r + 1 < k:
                edges.append((v, v + k))
    return _relabel(edges)


def hexagonal(k):
    """A honeycomb of k rows of k hexagons (brick-wall layout)."""
    rows, cols = k + 1, 2 * k + 2
    edges = []
    for r in range(rows):
        for c in range(cols):
            v = r * cols + c
            if c + 1 < cols:
                edges.append((v, v + 1))
            if r + 1 < rows and (r + c) % 2 == 0:
                edges.append((v, v + cols))
    return _relabel(edges)


def triangular(k):
    """A k x k patch of the triangular lattice."""
    edges = []
    for r in range(k):
        for c in range(k):
            v = r * k + c
            if c + 1 < k:
                edges.append((v, v + 1))
            if r + 1 < k:
                edges.append((v, v + k))
                if c + 1 < k:
                    edges.append((v, v + k + 1))
    return _relabel(edges)


def ladder(n):
    """Two paths of n points joined by n rungs."""
    edges = []
    for i in range(n):
        edges.append((2 * i, 2 * i + 1))
        if i + 1 < n:
            edges.append((2 * i, 2 * i + 2))
            edges.append((2 * i + 1, 2 * i + 3))
    return _relabel(edges)


def prism(n):
    """Two rings of n points joined by n rungs."""
    edges = []
    for i in range(n):
        j = (i + 1) % n
        edges.append((2 * i, 2 * i + 1))
        edges.append((2 * i, 2 * j))
        edges.append((2 * i + 1, 2 * j + 1))
    return _relabel(edges)


def wheel(n):
    """A hub linked to every point of a ring of n points."""
    edges = []
    for i in range(1, n + 1):
        edges.append((0, i))
        edges.append((i, i % n + 1))
    return _relabel(edges)


def complete(n):
    edges = [(a, b) for a in range(n) for b in range(a + 1, n)]
    return _relabel(edges)


def ring(n):
    edges = [(i, (i + 1) % n) for i in range(n)]
    return _relabel(edges)


def tree_plus(n, seed=1, extra=6):
    """A random recursive tree on n points with a few extra links."""
    rng = random.Random(seed * 3301 + n)
    edges = set()
    for v in range(1, n):
        edges.add((rng.randrange(v), v))
    while len(edges) < n - 1 + extra:
        a, b = rng.randrange(n), rng.randrange(n)
        if a != b and (min(a, b), max(a, b)) not in edges:
            edges.add((min(a, b), max(a, b)))
    edges = sorted(edges)
    rng.shuffle(edges)
    return _relabel(edges)


def polymer(chains, seed=7):
    """Bead-spring diblock chains between crosslinks of functionality 3, a
    few of them dangling. Bead numbers follow the PARAMETERS classes of
    bench/PARAMETERS: a-beads 1 .. 3*chains, b-beads up to 5*chains,
    crosslinks above."""
    rng = random.Random(seed * 1009 + chains)
    v_a, v_b = 3, 2
    dangling = max(1, chains // 20)
    ends_needed = 2 * chains - dangling
    crosslinks = (ends_needed + 2) // 3

    def spread(mean, low, high):
        counts = [mean] * chains
        for _ in range(20 * chains):
            i, j = rng.randrange(chains), rng.randrange(chains)
            if counts[i] > low and counts[j] < high:
                counts[i] -= 1
                counts[j] += 1
        return counts

    a_counts, b_counts = spread(v_a, 1, 5), spread(v_b, 1, 3)
    first = (v_a + v_b) * chains + 1
    ends = [first + c for c in range(crosslinks) for _ in range(3)]
    rng.shuffle(ends)
    edges = []
    a_next, b_next = 1, v_a * chains + 1
    for c in range(chains):
        beads = list(range(a_next, a_next + a_counts[c])) + \
            list(range(b_next, b_next + b_counts[c]))
        a_next += a_counts[c]
        b_next += b_counts[c]
        edges += zip(beads, beads[1:])
        edges.append((ends.pop(), beads[0]))
        if c >= dangling:
            edges.append((beads[-1], ends.pop()))
    # Names are the bead numbers themselves, so that the classes hold.
    return [(str(a), str(b)) for a, b in edges]


def chains(crosslinks, beads, seed=1):
    """A random 3-regular network of crosslinks, every link of it a chain of
    `beads` beads. Beads are numbered first, crosslinks after them, so that
    the first beads fall into the a- and b-classes of bench/PARAMETERS. The
    crosslinks' network is the same for every bead count, and so are the
    cycles: only their length grows with the beads."""
    links = cubic(crosslinks, seed)
    chain_count = len(links)
    edges = []
    for c, (a, b) in enumerate(links):
        chain = [str(c * beads + k + 1) for k in range(beads)]
        ends = [str(chain_count * beads + int(v)) for v in (a, b)]
        edges.append((ends[0], chain[0]))
        edges += zip(chain, chain[1:])
        edges.append((chain[-1], ends[1]))
    return edges


def diamonds(k):
    """k diamonds in a row: hinge i is linked to hinge i+1 through two
    separate points."""
    edges = []
    for i in range(k):
        h, a, b, h2 = 3 * i, 3 * i + 1, 3 * i + 2, 3 * i + 3
        edges += [(h, a), (h, b), (a, h2), (b, h2)]
    return _relabel(edges)


FAMILIES = {
    "random-sparse": random_sparse,
    "3-regular": cubic,
    "grid": grid,
    "hexagonal": hexagonal,
    "triangular": triangular,
    "ladder": ladder,
    "prism": prism,
    "wheel": wheel,
    "complete": complete,
    "tree-plus": tree_plus,
    "polymer": polymer,
    "diamonds": diamonds,
    "ring": ring,
    "chains-4": lambda n: chains(n, 4),
    "chains-10": lambda n: chains(n, 10),
}

# What SIZE means for each family.
SIZE_MEANING = {
    "random-sparse": "points (mean degree 3)",
    "3-regular": "points",
    "grid": "k (k x k points)",
    "hexagonal": "k (k x k hexagons)",
    "triangular": "k (k x k points)",
    "ladder": "rungs",
    "prism": "rungs",
    "wheel": "ring points",
    "complete": "points",
    "tree-plus": "points",
    "polymer": "chains",
    "diamonds": "diamonds",
    "ring": "points",
    "chains-4": "crosslinks (chains of 4 beads)",
    "chains-10": "crosslinks (chains of 10 beads)",
}


def parameter_classes(path=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                       "PARAMETERS")):
    """The class bounds A and B of a PARAMETERS file: a-points are numbered
    up to A, b-points up to B, bound points above."""
    values = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.partition("=")
            values[key.strip()] = value.strip()
    n, v_a, v_b = int(values["N"]), int(values["v_a"]), int(values["v_b"])
    return n * v_a, n * (v_a + v_b)


def shuffled(edges, seed, classes=None):
    """The same network as users might number it: links in random order,
    ends swapped at random, names permuted at random. Names are permuted
    only within the classes of `classes` (A, B), so that every point keeps
    its class and every cycle its physical length; with the parameters
    here, every network of up to 120 points is renamed freely."""
    a_top, b_top = classes if classes is not None else parameter_classes()
    rng = random.Random(seed * 1000003 + len(edges))

    def block(name):
        v = int(name)
        return 0 if v <= a_top else (1 if v <= b_top else 2)

    names = sorted({v for e in edges for v in e}, key=int)
    rename = {}
    for k in range(3):
        members = [v for v in names if block(v) == k]
        targets = members[:]
        rng.shuffle(targets)
        rename.update(zip(members, targets))
    out = [(rename[a], rename[b]) if rng.random() < 0.5 else (rename[b], rename[a])
           for a, b in edges]
    rng.shuffle(out)
    return out


def network_text(edges):
    return "".join(f"{a} {b}\n" for a, b in edges) + "#\n"


def generate(family, size):
    return FAMILIES[family](size)


def points_of(edges):
    return len({v for e in edges for v in e})


def main(argv):
    seed = None
    if len(argv) > 2 and argv[1] == "--shuffle":
        seed = int(argv[2])
        argv = argv[:1] + argv[3:]
    if len(argv) == 2 and argv[1] == "--list":
        for name in FAMILIES:
            print(f"{name}\t{SIZE_MEANING[name]}")
        return 0
    if len(argv) == 4 and argv[1] == "links":
        edges = random_links(int(argv[2]), int(argv[3]))
        sys.stdout.write(network_text(edges if seed is None else shuffled(edges, seed)))
        return 0
    if len(argv) != 3 or argv[1] not in FAMILIES:
        sys.stderr.write(__doc__)
        sys.stderr.write("       families.py [--shuffle SEED] links POINTS LINKS\n")
        return 2
    edges = generate(argv[1], int(argv[2]))
    sys.stdout.write(network_text(edges if seed is None else shuffled(edges, seed)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
