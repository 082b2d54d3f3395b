"""Reading what a finished netcycles run left in its directory."""
import csv
import io
import json
import os
import re
from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Tuple

TABLE = "cycles.csv"
SUMMARY = "summary.json"
HEADER = ["start", "points", "length", "ring"]


@dataclass
class Cycle:
    """One kept cycle: its start point (the point of it read first), its
    points in ring order from there, and its physical length."""
    start: Any
    ring: Tuple[Any, ...]
    length: float
    length_text: str  # as CYCLE_LENGTHS writes it

    @property
    def size(self) -> int:
        return len(self.ring)


@dataclass
class Run:
    """The result of one run. `cycles` is None when the run left no table
    (it ran without --cycles); `lengths` always holds CYCLE_LENGTHS."""
    complete: bool
    distribution: Dict[int, int]  # cycles by number of points, sizes that occur
    lengths: List[float]
    cycles: Optional[List[Cycle]] = None
    summary: Optional[Dict[str, Any]] = None
    warnings: str = ""  # standard error of a run started by run()
    status: int = 0


class RunError(Exception):
    """The run failed, or its files do not belong together."""


def _text(data: bytes) -> str:
    # Names are bytes; undecodable ones survive a round trip.
    return data.decode("utf-8", "surrogateescape")


def _read(path: str) -> Optional[bytes]:
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def _stdout_distribution(text: str, where: str) -> Tuple[bool, Dict[int, int]]:
    heading = re.search(r"^Cycle length distribution(;| \(partial: .*\);)$", text, re.M)
    if heading is None:
        raise RunError(f"{where}: no distribution; the run did not finish")
    counts = re.findall(r"^length\[(\d+)\] = (\d+)$", text[heading.end():], re.M)
    return heading.group(1) == ";", {int(k): int(c) for k, c in counts if c != "0"}


def read_table(data: bytes, where: str = TABLE) -> List[Cycle]:
    """The rows of a --cycles table."""
    rows = list(csv.reader(io.StringIO(_text(data), newline="")))
    if not rows or rows[0] != HEADER:
        raise RunError(f"{where}: not a table of cycles")
    cycles = []
    for row in rows[1:]:
        if len(row) != 4:
            raise RunError(f"{where}: a row of {len(row)} fields")
        start, points, length, ring = row
        members = tuple(ring.split(" "))
        if members[0] != start or len(members) != int(points):
            raise RunError(f"{where}: the row of {start} does not hold its ring")
        cycles.append(Cycle(start, members, float(length), length))
    return cycles


def read_run(directory, stdout: str = "stdout", table: str = TABLE,
             summary: str = SUMMARY) -> Run:
    """Reads a finished run from `directory`: its standard output saved as
    `stdout`, CYCLE_LENGTHS, and the table and the summary where present.
    Raises RunError when the run did not finish or its files disagree."""
    directory = os.fspath(directory)
    lengths_data = _read(os.path.join(directory, "CYCLE_LENGTHS"))
    if lengths_data is None:
        raise RunError(f"{directory}: no CYCLE_LENGTHS")
    length_texts = _text(lengths_data).splitlines()

    facts = None
    summary_data = _read(os.path.join(directory, summary))
    if summary_data:  # empty while the run had not ended
        facts = json.loads(summary_data)

    output = _read(os.path.join(directory, stdout))
    if output is not None:
        complete, distribution = _stdout_distribution(_text(output), os.path.join(directory, stdout))
    elif facts is not None:
        complete = facts["complete"]
        distribution = {int(k): c for k, c in facts["distribution"].items()}
    else:
        raise RunError(f"{directory}: neither {stdout} nor {summary}")
    if facts is not None:
        if facts["complete"] != complete or \
                {int(k): c for k, c in facts["distribution"].items()} != distribution:
            raise RunError(f"{directory}: {summary} and {stdout} come from different runs")
    if sum(distribution.values()) != len(length_texts):
        raise RunError(f"{directory}: CYCLE_LENGTHS and the distribution come from different runs")

    cycles = None
    table_data = _read(os.path.join(directory, table))
    if table_data is not None:
        cycles = read_table(table_data, os.path.join(directory, table))
        if [c.length_text for c in cycles] != length_texts:
            raise RunError(f"{directory}: {table} and CYCLE_LENGTHS come from different runs")
    return Run(complete=complete, distribution=distribution,
               lengths=[float(t) for t in length_texts], cycles=cycles, summary=facts)
