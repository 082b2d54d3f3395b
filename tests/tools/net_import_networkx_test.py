"""Networks written by networkx in each format it writes, read back by
tools/net-import and counted by netcycles: the same chordless cycles as
networkx finds. Skipped (77) when this Python has no networkx.

Usage: net_import_networkx_test.py SOURCE_DIR BUILD_DIR
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

try:
    import networkx as nx
except ImportError:
    print("SKIP: this Python has no networkx")
    sys.exit(77)

source, build = (os.path.abspath(a) for a in sys.argv[1:3])
tool = os.path.join(source, "tools", "net-import")
netcycles = os.path.join(build, "netcycles", "netcycles")
failures = []

graphs = {
    "grid": nx.convert_node_labels_to_integers(nx.grid_2d_graph(3, 3), first_label=1),
    "wheel": nx.wheel_graph(7),
    "petersen": nx.petersen_graph(),
    "named": nx.relabel_nodes(nx.random_regular_graph(3, 14, seed=4), lambda n: f"Si{n}"),
}
for u, v in graphs["named"].edges:
    graphs["named"][u][v]["weight"] = 0.5 + (u > v)  # a data column to drop


def chordless_sizes(graph):
    """Sizes of the chordless cycles, found without nx.chordless_cycles
    (networkx 3.1 and later only): the cycles of the directed copy whose
    points induce just the ring."""
    rings = {frozenset(c) for c in nx.simple_cycles(graph.to_directed()) if len(c) >= 3}
    return collections.Counter(len(r) for r in rings
                               if graph.subgraph(r).number_of_edges() == len(r))


writers = {
    "edgelist": nx.write_edgelist,
    "weighted": nx.write_weighted_edgelist,
    "adjlist": nx.write_adjlist,
    "graphml": nx.write_graphml,
    "gml": nx.write_gml,
}

with tempfile.TemporaryDirectory() as work:
    for gname, graph in graphs.items():
        expected = chordless_sizes(graph)
        for form, write in writers.items():
            if form == "weighted" and gname != "named":
                continue
            path = os.path.join(work, f"{gname}.{form}")
            write(graph, path)
            done = subprocess.run([tool, path], capture_output=True)
            counted = subprocess.run([netcycles], input=done.stdout, capture_output=True, cwd=work)
            found = collections.Counter({int(k): int(c) for k, c in re.findall(
                r"^length\[(\d+)\] = (\d+)$", counted.stdout.decode(), re.M) if int(c)})
            if done.returncode != 0 or found != expected:
                failures.append(f"{gname} as {form}")
                print(f"FAIL {gname} as {form}: status {done.returncode} {done.stderr!r}, "
                      f"netcycles found {dict(found)}, networkx {dict(expected)}")

print(f"{len(failures)} failed" if failures else
      "every network networkx wrote has the cycles networkx finds")
sys.exit(1 if failures else 0)
