"""Chordless cycles of a network, from Python, with the installed netcycles.

    import netcycles
    result = netcycles.run([(1, 2), (2, 3), (3, 1)])
    result.distribution        # {3: 1}
    result.cycles[0].ring      # (1, 2, 3): the points in ring order
    netcycles.read_run("runs/sample")   # a run made on the command line

run() writes the network to a temporary directory, runs netcycles there
with --cycles and --summary and reads the result back; read_run() reads a
finished run's directory (its standard output saved as `stdout`,
CYCLE_LENGTHS, and the table and the summary when it has them). Only the
standard library is needed; networkx graphs are read through their
`nodes` and `edges`.
"""
from .results import Cycle, Run, RunError, read_run, read_table
from .running import run

__all__ = ["Cycle", "Run", "RunError", "read_run", "read_table", "run"]
