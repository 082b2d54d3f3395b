"""Running the installed netcycles on a network given from Python."""
import os
import shutil
import subprocess
import tempfile
from typing import Any, Dict, Iterable, List, Optional, Tuple

from .results import SUMMARY, TABLE, Run, RunError, read_run

PARAMETER_NAMES = ("N", "v_a", "v_b", "l_a", "l_b", "l_bound", "l_linker")
MAX_NAME_BYTES = 79
_BLANKS = set(b" \t\n\v\f\r")


def _name(point) -> str:
    name = str(point)
    data = name.encode("utf-8", "surrogateescape")
    if not data or len(data) > MAX_NAME_BYTES or _BLANKS & set(data):
        raise ValueError(f"point {point!r}: a name must have 1 to {MAX_NAME_BYTES} bytes "
                         "and no white space; relabel the points (networkx: relabel_nodes, "
                         "convert_node_labels_to_integers)")
    return name


def _points_and_links(graph_or_edges) -> Tuple[List[Any], List[Tuple[Any, Any]]]:
    """The points in the order they are to be read, and the links."""
    if hasattr(graph_or_edges, "nodes") and hasattr(graph_or_edges, "edges"):
        if getattr(graph_or_edges, "is_directed", lambda: False)():
            raise ValueError("netcycles reads undirected networks; pass graph.to_undirected()")
        return list(graph_or_edges.nodes), [(a, b) for a, b, *_ in graph_or_edges.edges]
    links = [tuple(pair) for pair in graph_or_edges]
    if any(len(pair) != 2 for pair in links):
        raise ValueError("an edge list holds pairs of points")
    points = list(dict.fromkeys(p for pair in links for p in pair))
    return points, links


def network_text(points: List[Any], links: Iterable[Tuple[Any, Any]]) -> Tuple[str, Dict[str, Any]]:
    """The network in netcycles' format, each point first on its own ("a a")
    so that the points are read in the order given, and the point of each
    name."""
    point_of: Dict[str, Any] = {}
    for p in points:
        name = _name(p)
        if point_of.setdefault(name, p) != p:
            raise ValueError(f"points {point_of[name]!r} and {p!r} have the same name")
    linked = set()
    lines = []
    for name in point_of:
        if name.startswith("#"):
            # A pair whose first name begins with # ends the network; such a
            # point is created by its first link instead.
            continue
        lines.append(f"{name} {name}\n")
    for a, b in links:
        a, b = _name(a), _name(b)
        if a == b:
            continue  # a loop is no link of a ring
        if a.startswith("#"):
            a, b = b, a
        if a.startswith("#"):
            raise ValueError(f"the link {a} {b}: one of its names must not begin with '#'")
        lines.append(f"{a} {b}\n")
        linked.update((a, b))
    lonely = [n for n in point_of if n.startswith("#") and n not in linked]
    if lonely:
        raise ValueError(f"point {lonely[0]}: a point without links must not begin with '#'")
    lines.append("#\n")
    return "".join(lines), point_of


def _parameter_text(parameters: Dict[str, Any]) -> str:
    unknown = set(parameters) - set(PARAMETER_NAMES)
    missing = [n for n in PARAMETER_NAMES if n not in parameters]
    if unknown or missing:
        raise ValueError(f"parameters need exactly {', '.join(PARAMETER_NAMES)}")
    for n in ("N", "v_a", "v_b", "l_bound", "l_linker"):
        if int(parameters[n]) != parameters[n]:
            raise ValueError(f"parameter {n} is an integer")
    return "".join(f"{n} = {int(parameters[n]) if n not in ('l_a', 'l_b') else repr(float(parameters[n]))}\n"
                   for n in PARAMETER_NAMES)


def run(graph_or_edges, parameters=None, max_length: Optional[int] = None,
        threads: Optional[int] = None, program: Optional[str] = None) -> Run:
    """Runs netcycles on a networkx graph (its nodes read in their order) or
    an iterable of pairs, in a temporary directory, and returns its Run,
    with the cycles' points and starts given as the graph's nodes.

    parameters: a dict of the seven values, or the path of a PARAMETERS
    file; without them every length is 0 (and `warnings` says so).
    max_length, threads: passed on as --max-length and --threads.
    program: the netcycles to run; by default the one on PATH.
    A run that fails raises RunError; a run stopped early (out of memory,
    a signal) that wrote its summary returns with complete False."""
    program = program or shutil.which("netcycles")
    if program is None:
        raise RunError("netcycles is not on PATH; install it or pass program=")
    points, links = _points_and_links(graph_or_edges)
    text, point_of = network_text(points, links)
    with tempfile.TemporaryDirectory(prefix="netcycles-") as directory:
        network = os.path.join(directory, "network.txt")
        with open(network, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(text)
        command = [program, "-C", directory, "--cycles", os.path.join(directory, TABLE),
                   "--summary", os.path.join(directory, SUMMARY)]
        if isinstance(parameters, dict):
            with open(os.path.join(directory, "PARAMETERS"), "w") as f:
                f.write(_parameter_text(parameters))
        elif parameters is not None:
            command += ["--parameters", os.path.abspath(os.fspath(parameters))]
        if max_length is not None:
            command += ["--max-length", str(int(max_length))]
        if threads is not None:
            command += ["--threads", str(int(threads))]
        try:
            done = subprocess.run(command + ["--", network], capture_output=True)
        except OSError as error:
            raise RunError(f"cannot run {program}: {error.strerror}") from None
        with open(os.path.join(directory, "stdout"), "wb") as f:
            f.write(done.stdout)
        warnings = done.stderr.decode("utf-8", "replace")
        summary = os.path.join(directory, SUMMARY)
        # A run cut short writes its summary; one that failed otherwise
        # leaves it empty or absent.
        cut_short = os.path.exists(summary) and os.path.getsize(summary) > 0
        if done.returncode != 0 and not cut_short:
            raise RunError(f"netcycles ended with status {done.returncode}: {warnings.strip()}")
        result = read_run(directory)
    result.warnings = warnings
    result.status = done.returncode
    for cycle in result.cycles or []:
        cycle.start = point_of[cycle.start]
        cycle.ring = tuple(point_of[n] for n in cycle.ring)
    return result
