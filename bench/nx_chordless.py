#!/usr/bin/env python3
"""The peer: networkx's chordless cycles of a network file, by number of
points. Prints one JSON line: build and search times (in-process, without
the interpreter's start) and the distribution.

Points named by decimal numbers become integer nodes, as a networkx user
would build them. With text nodes networkx's order of work follows the
interpreter's randomised string hashing, and on some families (ladders)
its time on one input then varies from milliseconds to many seconds
between runs.

Usage: nx_chordless.py NETWORK_FILE [LENGTH_BOUND]
"""
import collections
import json
import sys
import time


def read_pairs(path):
    with open(path, "rb") as f:
        tokens = f.read().split()
    for k in range(0, len(tokens) - 1, 2):
        if tokens[k].startswith(b"#"):
            return
        yield tokens[k], tokens[k + 1]


def main():
    import networkx as nx
    bound = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    start = time.perf_counter()
    pairs = list(read_pairs(sys.argv[1]))
    if all(a.isdigit() and b.isdigit() for a, b in pairs):
        pairs = [(int(a), int(b)) for a, b in pairs]
    g = nx.Graph()
    for a, b in pairs:
        if a == b:
            g.add_node(a)
        else:
            g.add_edge(a, b)
    built = time.perf_counter()
    sizes = collections.Counter(len(c) for c in nx.chordless_cycles(g, length_bound=bound))
    done = time.perf_counter()
    print(json.dumps({"build": built - start, "search": done - built,
                      "seconds": done - start, "cpu": time.process_time(),
                      "distribution": {str(k): v for k, v in sorted(sizes.items())},
                      "version": nx.__version__}))


if __name__ == "__main__":
    main()
