#!/usr/bin/env python3
"""The fast and the literal builds give the same outputs, byte for byte.

Runs both builds of a program on many generated networks and compares
standard output, standard error, the exit status and every file.
With --fast-args "--max-length K" and a literal build whose path limit is
K, the literal's limit lines and both builds' line about the paths cut are
left out of the comparison: that is all a bounded run leaves out.
Usage: compare_paths.py FAST LITERAL FILE... [--count N] [--seed S]
                        [--fast-args ARGS] [--without-limit-lines] [--option OPTION]...
"""
import argparse
import itertools
import os
import random
import subprocess
import sys
import tempfile

BIG = False  # larger networks, where the literal search takes seconds
PARAMETERS = b"N = 3\nv_a = 2\nv_b = 2\nl_a = 0.5\nl_b = 1.25\nl_bound = 2\nl_linker = 1\n"


def random_graph(rng):
    family = rng.choice(["sparse", "dense", "grid", "wheel", "ladder", "complete", "tree",
                         "cycles", "polymer"])
    n = rng.randint(1, 30)
    if family == "sparse":
        n = rng.randint(30, 45) if BIG and rng.random() < 0.3 else n
        edges = [(a, b) for a, b in itertools.combinations(range(n), 2) if rng.random() < 2.5 / n]
    elif family == "dense":
        edges = [(a, b) for a, b in itertools.combinations(range(n), 2) if rng.random() < 0.5]
    elif family == "grid":
        w = rng.randint(1, 5)
        h = rng.randint(1, 6)
        edges = [(r * w + c, r * w + c + 1) for r in range(h) for c in range(w - 1)]
        edges += [(r * w + c, (r + 1) * w + c) for r in range(h - 1) for c in range(w)]
    elif family == "wheel":
        edges = [(0, i) for i in range(1, n)] + [(i, i % (n - 1) + 1) for i in range(1, n)]
    elif family == "ladder":
        k = rng.randint(10, 20) if BIG and rng.random() < 0.5 else max(2, n // 2)
        edges = [(i, i + 1) for i in range(k - 1)] + [(k + i, k + i + 1) for i in range(k - 1)]
        edges += [(i, k + i) for i in range(k)]
    elif family == "complete":
        edges = list(itertools.combinations(range(min(n, 9)), 2))
    elif family == "tree":
        edges = [(rng.randrange(i), i) for i in range(1, n)]
        edges += [tuple(rng.sample(range(n), 2)) for _ in range(rng.randint(0, 4)) if n > 1]
    elif family == "cycles":
        edges = []
        for _ in range(rng.randint(1, 4)):
            ring = rng.sample(range(n), min(n, rng.randint(3, 8)))
            edges += list(zip(ring, ring[1:] + ring[:1]))
    else:
        edges = []
        for chain in range(rng.randint(1, 6)):
            beads = [100 + 10 * chain + k for k in range(rng.randint(1, 5))]
            edges += list(zip(beads, beads[1:]))
            edges.append((rng.randrange(5), beads[0]))
            edges.append((beads[-1], rng.randrange(5)))
    edges = [(a, b) if rng.random() < 0.5 else (b, a) for a, b in edges if a != b]
    edges += [(v, v) for v in rng.sample(range(n), min(n, rng.randint(0, 2)))]
    edges += rng.sample(edges, min(len(edges), rng.randint(0, 3)))  # repeats
    rng.shuffle(edges)
    labels = list(range(200))
    rng.shuffle(labels)
    numeric = rng.random() < 0.5
    name = (lambda v: str(labels[v % 200] + 200 * (v // 200))) if numeric else (lambda v: f"v{v}")
    if not numeric and rng.random() < 0.2:
        # Numbers past 2^31 and on both sides of 2^63 - 1, where they stop
        # growing, leading zeros and digits before letters.
        name = lambda v: (["", "0", "4294967296", "21474836", "92233720368547758"][v % 5] + str(v)
                          + "x" * (v % 3))
    return ("".join(f"{name(a)} {name(b)}\n" for a, b in edges) + "#\n").encode()


def long_ring(rng):
    """A ring near MAX_LENGTH points with a few short links across: paths
    that pass the limit, some of them in branches whose closings are all
    dropped."""
    n = rng.randint(998, 1008)
    edges = [(i, (i + 1) % n) for i in range(n)]
    for _ in range(rng.randint(1, 3)):
        a = rng.randrange(n)
        edges.append((a, (a + rng.randint(2, 6)) % n))
    rng.shuffle(edges)
    return ("".join(f"v{a} v{b}\n" for a, b in edges) + "#\n").encode()


def beads(rng):
    """A path of about 1000 points, some stretches of it replaced by small
    rings that it crosses, perhaps closed into a ring itself, with a few
    tails: blocks that are cycles between two cut points, and paths past
    MAX_LENGTH."""
    edges = []
    last, n = 0, 1
    target = rng.randint(1000, 1100)
    while n < target:
        if rng.random() < 0.01:
            size = rng.randint(3, 7)
            ring = [last] + list(range(n, n + size - 1))
            n += size - 1
            edges += list(zip(ring, ring[1:] + ring[:1]))
            last = ring[rng.randint(1, size - 1)]
        else:
            edges.append((last, n))
            last, n = n, n + 1
    if rng.random() < 0.5:
        edges.append((last, 0))
    for _ in range(rng.randint(0, 3)):
        edges.append((rng.randrange(n), n))
        n += 1
    rng.shuffle(edges)
    return ("".join(f"p{a} p{b}\n" for a, b in edges) + "#\n").encode()


def chained(rng):
    """Crosslinks joined by chains of up to 12 beads, some chains from a
    crosslink back to itself, some side by side, a dangling one and a ring
    of beads alone, all numbered at random: runs of two-link points that
    the search crosses in one step, broken where a bead comes before the
    start point."""
    crosslinks = rng.randint(2, 7)
    edges, n = [], crosslinks
    for _ in range(rng.randint(crosslinks, 2 * crosslinks + 2)):
        beads = list(range(n, n + rng.randint(1, 12)))
        n += len(beads)
        edges += list(zip(beads, beads[1:]))
        edges.append((rng.randrange(crosslinks), beads[0]))
        if rng.random() < 0.9:
            edges.append((beads[-1], rng.randrange(crosslinks)))
    if rng.random() < 0.3:
        ring = list(range(n, n + rng.randint(3, 9)))
        n += len(ring)
        edges += list(zip(ring, ring[1:] + ring[:1]))
    labels = list(range(n))
    rng.shuffle(labels)
    edges = [(labels[a], labels[b]) if rng.random() < 0.5 else (labels[b], labels[a])
             for a, b in edges if a != b]
    rng.shuffle(edges)
    return ("".join(f"{a + 1} {b + 1}\n" for a, b in edges) + "#\n").encode()


def behind_lone_points(network, rng):
    """The same network after a few hundred points without links: every
    cycle's points then have indices in the hundreds, so that a set's words
    outweigh a list of its points."""
    lone = "".join(f"lone{i} lone{i}\n" for i in range(rng.randint(250, 400)))
    return lone.encode() + network


def random_parameters(rng):
    """Classes and lengths that the lengths' formatting must follow: large
    values print with exponents, small ones with many digits."""
    if rng.random() < 0.5:
        return PARAMETERS
    # Bounds past 2^31 too, up to 2^63: names of more digits fall in each class.
    values = [rng.choice([0, 1, 3, 7, 50, 100000, 1000000000, 2147483647]) for _ in range(3)]
    values += [rng.choice(["0.5", "1.25", "0.1", "3.3333", "123456.7", "1e9", "-2.5"])
               for _ in range(2)]
    values += [rng.choice([0, 1, 2, 99999, 2000000000]) for _ in range(2)]
    names = ["N", "v_a", "v_b", "l_a", "l_b", "l_bound", "l_linker"]
    return "".join(f"{n} = {v}\n" for n, v in zip(names, values)).encode()


def without_limit_lines(data):
    """TRACE without its limit lines: each "Exceeded" line and the set of
    the path after it, up to the line that ends the set."""
    kept, skipping = [], False
    for line in data.split(b"\n"):
        if line.startswith(b"Exceeded MAX_LENGTH  = "):
            skipping = True
            continue
        if skipping:
            skipping = not line.endswith(b"}")
            continue
        kept.append(line)
    return b"\n".join(kept)


def without_cut_paths(data):
    return b"".join(line for line in data.splitlines(keepends=True)
                    if b" cut" not in line or b"are not counted" not in line)


def run(program, stdin, files, parameters=PARAMETERS, extra_args=(), drop_limit_lines=False):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "PARAMETERS"), "wb") as f:
            f.write(parameters)
        p = subprocess.run([program] + list(extra_args), input=stdin, cwd=d, capture_output=True,
                           timeout=120)
        outputs = [p.returncode, p.stdout, without_cut_paths(p.stderr) if drop_limit_lines else p.stderr]
        for name in files:
            path = os.path.join(d, name)
            data = open(path, "rb").read() if os.path.exists(path) else None
            if drop_limit_lines and name == "TRACE" and data is not None:
                data = without_limit_lines(data)
            outputs.append(data)
    return outputs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("fast")
    parser.add_argument("literal")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--count", type=int, default=400)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--big", action="store_true")
    parser.add_argument("--fast-args", default="")
    parser.add_argument("--without-limit-lines", action="store_true")
    parser.add_argument("--option", action="append", default=[], help="passed to both programs")
    args = parser.parse_args()
    global BIG
    BIG = args.big
    args.fast, args.literal = os.path.realpath(args.fast), os.path.realpath(args.literal)
    rng = random.Random(args.seed)
    # Drawn apart, so that the other networks stay those of the seed.
    long_rng = random.Random(args.seed + 1)
    parameters_rng = random.Random(args.seed + 2)
    lone_rng = random.Random(args.seed + 3)
    chain_rng = random.Random(args.seed + 4)
    for k in range(args.count):
        if k % 25 == 24:
            stdin = (long_ring if k % 50 == 24 else beads)(long_rng)
        elif k % 10 == 7:
            stdin = chained(chain_rng)
        else:
            stdin = random_graph(rng)
            if k % 5 == 3:
                stdin = behind_lone_points(stdin, lone_rng)
        parameters = random_parameters(parameters_rng)
        drop = args.without_limit_lines
        fast = run(args.fast, stdin, args.files, parameters, args.option + args.fast_args.split(), drop)
        literal = run(args.literal, stdin, args.files, parameters, args.option, drop)
        if fast != literal:
            names = ["status", "stdout", "stderr"] + args.files
            differing = [n for n, a, b in zip(names, fast, literal) if a != b]
            print(f"case {k} differs in {', '.join(differing)}; input:")
            print(stdin.decode(errors="replace"))
            print("PARAMETERS:")
            print(parameters.decode())
            return 1
    print(f"{args.count} networks: the same outputs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
