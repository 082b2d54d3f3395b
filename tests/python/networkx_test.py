#!/usr/bin/env python3
"""The Python entry point on networkx graphs, against nx.chordless_cycles.
Skipped (status 77) where networkx, or its chordless_cycles (networkx 3.1
and later), is missing.
Usage: networkx_test.py NETCYCLES PYTHON_DIR
"""
import os
import sys
import unittest

try:
    import networkx as nx
except ImportError:
    print("skip: networkx is not installed")
    sys.exit(77)
if not hasattr(nx, "chordless_cycles"):
    print(f"skip: networkx {nx.__version__} has no chordless_cycles")
    sys.exit(77)

NETCYCLES = os.path.realpath(sys.argv[1])
sys.path.insert(0, os.path.realpath(sys.argv[2]))
import netcycles  # noqa: E402


def graphs():
    yield "petersen", nx.petersen_graph()
    yield "grid-4x5", nx.convert_node_labels_to_integers(nx.grid_2d_graph(4, 5))
    yield "wheel-9", nx.wheel_graph(9)
    yield "complete-6", nx.complete_graph(6)
    yield "hypercube-4", nx.convert_node_labels_to_integers(nx.hypercube_graph(4))
    yield "named-ladder", nx.relabel_nodes(nx.ladder_graph(6), lambda v: f"p{v}")
    with_isolated = nx.cycle_graph(5)
    with_isolated.add_nodes_from([7, 8])
    yield "ring-and-isolated-points", with_isolated
    for seed in range(6):
        yield f"random-{seed}", nx.gnp_random_graph(14, 0.3, seed=seed)


class AgainstNetworkx(unittest.TestCase):
    def test_graphs(self):
        for name, graph in graphs():
            with self.subTest(name):
                result = netcycles.run(graph, program=NETCYCLES)
                expected = sorted(sorted(c) for c in nx.chordless_cycles(graph))
                self.assertEqual(sorted(sorted(c.ring) for c in result.cycles), expected)
                self.assertTrue(result.complete)
                self.assertEqual(result.summary["points"], graph.number_of_nodes())
                self.assertEqual(result.summary["links"], graph.number_of_edges())
                order = {v: i for i, v in enumerate(graph.nodes)}
                for c in result.cycles:
                    ring = list(c.ring)
                    # A walk round the ring, from its point first in the
                    # graph's order, towards its earlier neighbour.
                    self.assertTrue(all(graph.has_edge(a, b) for a, b in zip(ring, ring[1:] + ring[:1])))
                    self.assertEqual(c.start, min(ring, key=order.get))
                    self.assertLess(order[ring[1]], order[ring[-1]])

    def test_a_directed_graph_is_refused(self):
        with self.assertRaises(ValueError):
            netcycles.run(nx.DiGraph([(1, 2)]), program=NETCYCLES)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
