#!/usr/bin/env python3
"""A reduced network reads back in, and reducing it again deletes nothing.

Runs netreduce on the end-to-end inputs and on random networks, then on the
REDUCED it wrote, and checks that the second run's only pass deletes
nothing and that it writes the same edges again.
Usage: reduce_twice_check.py NETREDUCE CASES_DIR
"""
import glob
import os
import random
import subprocess
import sys
import tempfile


def run(netreduce, text):
    with tempfile.TemporaryDirectory() as d:
        p = subprocess.run([netreduce], input=text, cwd=d, capture_output=True)
        reduced = open(os.path.join(d, "REDUCED"), "rb").read() if p.returncode == 0 else b""
    return p.returncode, p.stdout, reduced


def edge_set(reduced):
    tokens = reduced.split()
    assert tokens[-1] == b"#", "REDUCED must end with #"
    return {frozenset(tokens[i:i + 2]) for i in range(0, len(tokens) - 1, 2)}


def inputs(cases_dir):
    for path in sorted(glob.glob(os.path.join(cases_dir, "*", "stdin"))):
        yield os.path.basename(os.path.dirname(path)), open(path, "rb").read()
    rng = random.Random(11)
    for k in range(40):
        n = rng.randint(2, 40)
        p = rng.choice([0.05, 0.1, 0.2, 0.4])
        pairs = [(a, b) for a in range(n) for b in range(a + 1, n) if rng.random() < p]
        rng.shuffle(pairs)
        yield f"random-{k}", "".join(f"v{a} v{b}\n" for a, b in pairs).encode() + b"#\n"


def main():
    netreduce, cases_dir = os.path.realpath(sys.argv[1]), sys.argv[2]
    failures = 0
    for name, text in inputs(cases_dir):
        status, stdout, reduced = run(netreduce, text)
        if status != 0 or stdout.count(b"Iteration: ") == 50:
            continue  # stopped early or by the pass limit: not a fixed point
        status2, stdout2, reduced2 = run(netreduce, reduced)
        ok = (status2 == 0 and stdout2.count(b"Iteration: ") == 1
              and b"  n_subsumed = 0\n" in stdout2 and edge_set(reduced2) == edge_set(reduced))
        if not ok:
            failures += 1
            print(f"FAIL {name}: the second reduction changed the network")
    print("reduce twice:", "FAILED" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
