#!/usr/bin/env python3
"""The table of cycles (--cycles) and the summary (--summary) against the
network they come from, and against the run without them.

For each network: one row per line of CYCLE_LENGTHS with the same length
text; each ring starts at its start point, goes first to the ring
neighbour read first, follows links of the network and has no chord; the
rings are the network's chordless cycles, each once; the summary agrees
with standard output and the network; and standard output, TRACE and
CYCLE_LENGTHS are byte for byte those of the run without the options.
Usage: cycle_table_check.py NETCYCLES
"""
import csv
import io
import itertools
import json
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from case_report import run_cases  # noqa: E402
from cycle_count_check import induced_cycles  # noqa: E402

PARAMETERS = "N = 5\nv_a = 1\nv_b = 1\nl_a = 0.5\nl_b = 0.75\nl_bound = 1\nl_linker = 1\n"
OPTIONS = ["--cycles", "cycles.csv", "--summary", "summary.json"]


def run(netcycles, text, options):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "PARAMETERS"), "w") as f:
            f.write(PARAMETERS)
        done = subprocess.run([netcycles, *options], input=text, cwd=d, capture_output=True,
                              timeout=120)
        files = {}
        for name in os.listdir(d):
            with open(os.path.join(d, name), "rb") as f:
                files[name] = f.read()
    return done, files


def network(pairs):
    return ("".join(f"{a} {b}\n" for a, b in pairs) + "#\n").encode("latin-1")


def check(netcycles, name, pairs, exact_table=None, brute_force=True):
    failures = []
    text = network(pairs)
    plain, plain_files = run(netcycles, text, [])
    done, files = run(netcycles, text, OPTIONS)
    if done.returncode != 0:
        return [f"exit status {done.returncode}: {done.stderr!r}"]
    if done.stdout != plain.stdout or any(files.get(n) != plain_files.get(n)
                                         for n in ("TRACE", "CYCLE_LENGTHS")):
        failures.append("standard output, TRACE or CYCLE_LENGTHS differ from the run without options")
    table = files["cycles.csv"]
    if exact_table is not None and table != exact_table:
        failures.append(f"the table is {table!r}")
    rows = list(csv.reader(io.StringIO(table.decode("latin-1"), newline="")))
    if rows[0] != ["start", "points", "length", "ring"]:
        failures.append(f"header {rows[0]}")
    rows = rows[1:]
    lengths = files["CYCLE_LENGTHS"].decode().splitlines()
    if [r[2] for r in rows] != lengths:
        failures.append("the lengths of the table are not the lines of CYCLE_LENGTHS")

    order = {}
    adjacent = {}
    for a, b in pairs:
        for v in (a, b):
            order.setdefault(v, len(order))
            adjacent.setdefault(v, set())
        if a != b:
            adjacent[a].add(b)
            adjacent[b].add(a)
    for start, points, _, ring_text in rows:
        ring = ring_text.split(" ")
        members = set(ring)
        closed = list(zip(ring, ring[1:] + ring[:1]))
        if ring[0] != start or int(points) != len(ring) or len(members) != len(ring):
            failures.append(f"row {start},{points},{ring_text}: not a ring of its start")
        elif any(b not in adjacent[a] for a, b in closed):
            failures.append(f"ring {ring_text} follows a pair that is no link")
        elif any(len(adjacent[v] & members) != 2 for v in ring):
            failures.append(f"ring {ring_text} has a chord")
        elif order[ring[1]] > order[ring[-1]]:
            failures.append(f"ring {ring_text} goes first to its later neighbour")
        elif min(members, key=order.get) != start:
            failures.append(f"ring {ring_text} is listed under {start}, not its first point")
    if brute_force:
        expected = sorted(sorted(c) for c in induced_cycles(list(order), pairs))
        got = sorted(sorted(r[3].split(" ")) for r in rows)
        if got != expected:
            failures.append(f"rings {got}, expected {expected}")

    summary = json.loads(files["summary.json"])
    distribution = {k: int(c) for k, c in re.findall(r"^length\[(\d+)\] = (\d+)$",
                                                     done.stdout.decode(), re.M) if c != "0"}
    links = {frozenset(p) for p in pairs if p[0] != p[1]}
    want = {"complete": True, "stopped": None, "points": len(order), "start_points": len(order),
            "start_points_measured": len(order), "links": len(links), "max_length": 1000,
            "cycles": len(rows), "distribution": distribution,
            "parameters": {"N": 5, "v_a": 1, "v_b": 1, "l_a": 0.5, "l_b": 0.75, "l_bound": 1,
                           "l_linker": 1}}
    for key, value in want.items():
        if summary.get(key) != value:
            failures.append(f"summary {key} is {summary.get(key)!r}, expected {value!r}")
    if not re.fullmatch(r"\d+\.\d+\.\d+", summary.get("version", "")):
        failures.append(f"summary version {summary.get('version')!r}")
    return failures


def families(rng):
    mini = [(11, 1), (1, 6), (6, 12), (12, 2), (2, 7), (7, 13), (13, 3), (3, 8), (8, 11), (11, 4),
            (4, 5), (5, 12), (13, 9), (9, 10)]
    # The worked example, row by row: 11's ring neighbours 8 and 4 were read
    # in that order, so the first ring goes to 8.
    yield "worked-example", [tuple(map(str, p)) for p in mini], (
        b"start,points,length,ring\n"
        b"11,9,15.5,11 8 3 13 7 2 12 5 4\n"
        b"11,9,15.75,11 1 6 12 2 7 13 3 8\n"
        b"11,6,10.25,11 1 6 12 5 4\n"), True
    # Read in the other order, the ring neighbour read first is the higher
    # number.
    yield "triangle-read-backwards", [("c", "b"), ("a", "c"), ("b", "a")], (
        b"start,points,length,ring\nc,3,4.5,c b a\n"), True
    # Names that CSV must quote; a name may also hold bytes of any value.
    yield "names-to-quote", [('x,1', '"q"'), ('"q"', "z"), ("z", "x,1")], (
        b'start,points,length,ring\n"x,1",3,4.5,"x,1 ""q"" z"\n'), True
    yield "names-with-nul-and-high-bytes", [("a\0b", "\xc3\xa9"), ("\xc3\xa9", "c"),
                                            ("c", "a\0b")], (
        b"start,points,length,ring\na\0b,3,4.5,a\0b \xc3\xa9 c\n"), True
    yield "tree", [("a", "b"), ("b", "c"), ("b", "d"), ("e", "e")], b"start,points,length,ring\n", True
    yield "grid-3x3", [(f"{r}{c}", f"{r}{c + 1}") for r in range(3) for c in range(2)] + \
                      [(f"{r}{c}", f"{r + 1}{c}") for r in range(2) for c in range(3)], None, True
    ring = [(f"v{i}", f"v{(i + 1) % 1000}") for i in range(1000)]
    yield "ring-of-1000", ring, (b"start,points,length,ring\nv0,1000,1500,"
                                 + " ".join(f"v{i}" for i in range(1000)).encode() + b"\n"), False
    for k in range(8):
        n = rng.randint(5, 11)
        edges = [(f"p{a}", f"p{b}") if rng.random() < 0.5 else (f"p{b}", f"p{a}")
                 for a, b in itertools.combinations(range(n), 2) if rng.random() < 0.4]
        rng.shuffle(edges)
        yield f"random-{k}", edges or [("p0", "p1")], None, True


def bounded(netcycles):
    """A run bounded by --max-length: the table holds the cycles kept, the
    summary the bound."""
    grid = [(f"{r}{c}", f"{r}{c + 1}") for r in range(3) for c in range(2)] + \
           [(f"{r}{c}", f"{r + 1}{c}") for r in range(2) for c in range(3)]
    done, files = run(netcycles, network(grid), OPTIONS + ["--max-length", "4"])
    summary = json.loads(files["summary.json"])
    rows = files["cycles.csv"].decode().splitlines()[1:]
    if done.returncode != 0 or len(rows) != 4 or any(",4," not in r for r in rows):
        return [f"status {done.returncode}, rows {rows}"]
    if (summary["max_length"], summary["distribution"]) != (4, {"4": 4}):
        return [f"summary {summary}"]
    return []


def main():
    netcycles = os.path.realpath(sys.argv[1])
    cases = [("bounded-run", lambda: bounded(netcycles))]
    cases += [(name, lambda n=name, p=pairs, e=exact, b=brute_force: check(netcycles, n, p, e, b))
              for name, pairs, exact, brute_force in families(random.Random(17))]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
