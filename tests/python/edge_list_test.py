#!/usr/bin/env python3
"""The Python entry point on edge lists, with the standard library alone:
run() against a brute-force census, the names it writes, and read_run() on
runs made on the command line.
Usage: edge_list_test.py NETCYCLES PYTHON_DIR
"""
import itertools
import os
import subprocess
import sys
import tempfile
import unittest

NETCYCLES = os.path.realpath(sys.argv[1])
sys.path.insert(0, os.path.realpath(sys.argv[2]))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs"))
import netcycles  # noqa: E402
from cycle_count_check import induced_cycles  # noqa: E402

MINI = dict(N=5, v_a=1, v_b=1, l_a=0.5, l_b=0.75, l_bound=1, l_linker=1)


def chordless_cycles(edges):
    return set(induced_cycles(list(dict.fromkeys(v for e in edges for v in e)), edges))


def run(edges, **options):
    return netcycles.run(edges, program=NETCYCLES, **options)


class Run(unittest.TestCase):
    def test_the_worked_example(self):
        edges = [(11, 1), (1, 6), (6, 12), (12, 2), (2, 7), (7, 13), (13, 3), (3, 8), (8, 11),
                 (11, 4), (4, 5), (5, 12), (13, 9), (9, 10)]
        result = run(edges, parameters=MINI)
        self.assertTrue(result.complete)
        self.assertEqual(result.distribution, {6: 1, 9: 2})
        self.assertEqual([(c.start, c.ring, c.length) for c in result.cycles],
                         [(11, (11, 8, 3, 13, 7, 2, 12, 5, 4), 15.5),
                          (11, (11, 1, 6, 12, 2, 7, 13, 3, 8), 15.75),
                          (11, (11, 1, 6, 12, 5, 4), 10.25)])
        self.assertEqual(result.lengths, [15.5, 15.75, 10.25])
        self.assertEqual(result.summary["parameters"], MINI)
        self.assertEqual((result.summary["points"], result.summary["links"]), (13, 14))
        self.assertEqual(result.warnings, "")

    def test_a_bound(self):
        ring = [(i, (i + 1) % 7) for i in range(7)] + [(0, 3)]
        result = run(ring, max_length=4)
        self.assertEqual((result.distribution, result.summary["max_length"]), ({4: 1}, 4))
        self.assertEqual([c.ring for c in result.cycles], [(0, 1, 2, 3)])

    def test_rings_are_the_chordless_cycles(self):
        grid = [((r, c), (r, c + 1)) for r in range(3) for c in range(3)] + \
               [((r, c), (r + 1, c)) for r in range(2) for c in range(4)]
        numbered = {v: i for i, v in enumerate(sorted({v for e in grid for v in e}))}
        families = {
            "grid-3x4": [(numbered[a], numbered[b]) for a, b in grid],
            "wheel-7": [(0, i) for i in range(1, 8)] + [(i, i % 7 + 1) for i in range(1, 8)],
            "complete-5": list(itertools.combinations(range(5), 2)),
            "two-rings-by-a-path": [("a", "b"), ("b", "c"), ("c", "a"), ("c", "d"), ("d", "e"),
                                    ("e", "f"), ("f", "g"), ("g", "e")],
        }
        for name, edges in families.items():
            with self.subTest(name):
                result = run(edges)
                self.assertEqual({frozenset(c.ring) for c in result.cycles}, chordless_cycles(edges))
                self.assertEqual(len(result.cycles), sum(result.distribution.values()))
                links = {frozenset(e) for e in edges}
                for c in result.cycles:
                    self.assertTrue(all(frozenset(p) in links
                                        for p in zip(c.ring, c.ring[1:] + c.ring[:1])), c.ring)
                self.assertIn("all parameters are 0", result.warnings)

    def test_points_are_read_in_the_order_given(self):
        # The start of a ring is its point given first; it goes first to
        # its ring neighbour given first.
        result = run([("z", "y"), ("y", "x"), ("x", "z")])
        self.assertEqual(result.cycles[0].ring, ("z", "y", "x"))

    def test_names(self):
        # A name beginning with # goes second in its pair; CSV quoting and
        # bytes that are no UTF-8 come back as they went.
        odd = ["#1", "a,b", '"q"', "\udcff"]
        result = run([(odd[0], odd[1]), (odd[1], odd[2]), (odd[2], odd[3]), (odd[3], odd[0])])
        self.assertEqual(set(result.cycles[0].ring), set(odd))
        for bad in ([("a b", "c")], [("x" * 80, "c")], [("", "c")], [(1, "1")]):
            with self.subTest(bad), self.assertRaises(ValueError):
                run(bad)

    def test_failures(self):
        with self.assertRaises(netcycles.RunError):
            netcycles.run([(1, 2)], program=os.path.join(tempfile.gettempdir(), "no-such-netcycles"))
        with self.assertRaises(netcycles.RunError):
            run([(1, 2)], parameters="no/such/PARAMETERS")
        with self.assertRaises(ValueError):
            run([(1, 2)], parameters=dict(N=1))


class ReadRun(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.dir = self.directory.name

    def netcycles(self, *options):
        with open(os.path.join(self.dir, "stdout"), "wb") as out:
            subprocess.run([NETCYCLES, *options], input=b"a b\nb c\nc a\nc d\nd a\n#\n", cwd=self.dir,
                           stdout=out, stderr=subprocess.DEVNULL, check=True)

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def test_a_run_with_and_without_its_table(self):
        self.netcycles("--cycles", "cycles.csv", "--summary", "summary.json")
        result = netcycles.read_run(self.dir)
        self.assertEqual(result.distribution, {3: 2})
        self.assertEqual([c.ring for c in result.cycles], [("a", "b", "c"), ("a", "c", "d")])
        self.assertTrue(result.complete and result.summary["complete"])
        self.netcycles()
        os.remove(os.path.join(self.dir, "summary.json"))
        os.remove(os.path.join(self.dir, "cycles.csv"))
        result = netcycles.read_run(self.dir)
        self.assertEqual((result.distribution, result.cycles, result.lengths), ({3: 2}, None, [0, 0]))

    def test_a_partial_run(self):
        self.write("stdout", "\nCycle length distribution (partial: interrupted after 1 of 4 start "
                             "points);\nlength[1] = 0\nlength[2] = 0\nlength[3] = 2\n")
        self.write("CYCLE_LENGTHS", "1\n2\n")
        self.assertFalse(netcycles.read_run(self.dir).complete)

    def test_files_that_disagree(self):
        self.netcycles("--cycles", "cycles.csv", "--summary", "summary.json")
        self.write("CYCLE_LENGTHS", "0\n")
        with self.assertRaises(netcycles.RunError):
            netcycles.read_run(self.dir)
        self.netcycles("--cycles", "cycles.csv")
        self.write("stdout", "BEGIN cycle from {a}\n")  # the run did not finish
        with self.assertRaises(netcycles.RunError):
            netcycles.read_run(self.dir)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
