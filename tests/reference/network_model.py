"""Pieces shared by the two reference models: the token reader, the network
reader, the set printer and the initial report.

Everything is bytes: names are compared as byte strings and every output is
built as bytes so that it can be compared with the programs' output exactly.
"""

import re

TOKEN = re.compile(rb'[^ \t\n\v\f\r]+')
MAX_TOKEN = 79


class ProgramExit(Exception):
    """The modelled process ends here with this exit status."""

    def __init__(self, status, reason=''):
        super().__init__(reason)
        self.status = status
        self.reason = reason


def tokens(data):
    """Yields the tokens of the input one at a time, so that a long token
    stops the run only when the reader actually gets to it."""
    for m in TOKEN.finditer(data):
        tok = m.group()
        if len(tok) > MAX_TOKEN:
            raise ProgramExit(1, 'LONG TOKEN')
        yield tok


class Network:
    """The point table as the reader leaves it: names by element index and
    each point's neighbours as a Python set of element indices."""

    def __init__(self):
        self.names = []
        self.index = {}
        self.nbhd = []


def read_network(data, max_points, out, log_edges, on_new_point=None):
    """The reader shared by both programs; out holds the 'stdout' and
    'trace' bytearrays.  log_edges selects the netreduce variant, which
    logs every edge.  on_new_point(i) is called once a point has its element
    index, for the program's own per-point setup."""
    net = Network()
    toks = tokens(data)

    def point_of(name):
        i = net.index.get(name)
        if i is not None:
            return i
        if len(net.names) + 1 > max_points:
            msg = b'Tried to read more than MAX_POINTS\n'
            out['trace'] += msg
            out['stdout'] += msg
            raise ProgramExit(1, 'MAX_POINTS')
        i = len(net.names)
        net.names.append(name)
        net.index[name] = i
        net.nbhd.append(set())
        if on_new_point is not None:
            on_new_point(i)
        return i

    while True:
        a = next(toks, None)
        if a is None:
            break
        b = next(toks, None)
        if b is None:
            # "#" at the very end is the normal end; a lone name is dropped.
            break
        if a[:1] == b'#':
            break
        if log_edges:
            out['trace'] += b'edge (' + a + b', ' + b + b')\n'
        ia = point_of(a)
        ib = point_of(b)
        if ia == ib:
            continue
        if ib in net.nbhd[ia]:
            continue
        net.nbhd[ia].add(ib)
        net.nbhd[ib].add(ia)
    return net


def print_set(names, members):
    """Member names in braces; a line break and a tab before every 12th."""
    parts = [b'{']
    idx = sorted(members)
    last = len(idx) - 1
    for k, i in enumerate(idx):
        if (k + 1) % 12 == 0:
            parts.append(b'\n\t')
        parts.append(names[i])
        if k != last:
            parts.append(b', ')
    parts.append(b'}')
    return b''.join(parts)


def point_list(net, all_points):
    """Writes the point list; returns the bytes and the ascending indices."""
    idx = sorted(all_points)
    text = (b'node element names: ' + print_set(net.names, idx) + b'\n'
            + str(len(idx)).encode() + b' points\n')
    return text, idx


def initial_report(net, all_points):
    text, idx = point_list(net, all_points)
    parts = [text, b'Initial Neighborhood Structure:\n']
    for i in idx:
        parts.append(print_set(net.names, [i]) + b' -> '
                     + print_set(net.names, net.nbhd[i]) + b'\n')
    return b''.join(parts), idx


def run_main(run, files_out):
    """Command-line entry: stdin to the model, its outputs to the real
    stdout and files in the working directory, its exit status returned."""
    import sys
    data = sys.stdin.buffer.read()
    inputs = {}
    try:
        with open('PARAMETERS', 'rb') as f:
            inputs['PARAMETERS'] = f.read()
    except OSError:
        pass
    res = run(data, inputs)
    for name in files_out:
        with open(name, 'wb') as f:
            f.write(res.files[name])
    sys.stdout.buffer.write(res.stdout)
    sys.stdout.buffer.flush()
    if res.reason:
        sys.stderr.write(res.reason + '\n')
    return res.status


class Result:
    def __init__(self, stdout, status, files, reason=''):
        self.stdout = stdout
        self.status = status
        self.files = files
        self.reason = reason
