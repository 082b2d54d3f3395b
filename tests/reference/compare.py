#!/usr/bin/env python3
"""Differential test: runs netreduce and netcycles and the Python models on
the same inputs and compares stdout, exit status and the output files byte
for byte.

    compare.py --netreduce PATH --netcycles PATH [--count N] [--seed S]

A fixed set of cases runs first, then N random networks, each with a random
PARAMETERS file (or none).  The first mismatch is shown with its input and a
unified diff, and the exit status is 1.
"""

import argparse
import difflib
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import netcycles_model  # noqa: E402
import netreduce_model  # noqa: E402

SEARCH_BUDGET = 150000   # extend calls a random case may cost the model


class Case:
    def __init__(self, title, network, params=None):
        self.title = title
        self.network = network
        self.params = params


# --- Fixed cases ------------------------------------------------------

def edges_text(edges, end=b'#\n'):
    return b''.join(a + b' ' + b + b'\n' for a, b in edges) + end


def names(prefix, n):
    return [b'%s%d' % (prefix, i) for i in range(n)]


def ring(n, prefix=b'p'):
    p = names(prefix, n)
    return edges_text([(p[i], p[(i + 1) % n]) for i in range(n)])


def middle_out_path(n):
    """A path p0 .. p(n-1) given from its middle outwards, so that every
    pass deletes only its two ends."""
    p = names(b'p', n)
    mid = n // 2
    edges = [(p[mid], p[mid - 1]), (p[mid], p[mid + 1])]
    lo, hi = mid - 1, mid + 1
    while lo > 0 or hi < n - 1:
        if lo > 0:
            edges.append((p[lo], p[lo - 1]))
            lo -= 1
        if hi < n - 1:
            edges.append((p[hi], p[hi + 1]))
            hi += 1
    return edges_text(edges)


def pairs_of_new_names(count):
    """count distinct names, two new ones per pair."""
    p = names(b'n', count)
    return edges_text([(p[i], p[i + 1]) for i in range(0, count - 1, 2)]
                      + ([(p[-1], p[-1])] if count % 2 else []))


WORKED = (b'N = 10\nv_a = 2\nv_b = 1\nl_a = 0.5\nl_b = 1.5\nl_bound = 3\n'
          b'l_linker = 1\n')


def fixed_cases():
    e = edges_text
    return [
        Case('empty input', b''),
        Case('terminator only', b'#'),
        Case('terminator pair', b'# x\n'),
        Case('path a-b-c', e([(b'a', b'b'), (b'b', b'c')])),
        Case('triangle', e([(b'a', b'b'), (b'b', b'c'), (b'c', b'a')])),
        Case('square with diagonal',
             e([(b'a', b'b'), (b'b', b'c'), (b'c', b'd'), (b'd', b'a'),
                (b'b', b'd')])),
        Case('complete graph on 4 points',
             e([(b'1', b'2'), (b'1', b'3'), (b'1', b'4'), (b'2', b'3'),
                (b'2', b'4'), (b'3', b'4')]), WORKED),
        Case('path d-b-a-c-e',
             e([(b'a', b'b'), (b'a', b'c'), (b'b', b'd'), (b'c', b'e')])),
        Case('4-cycle backwards and a pendant',
             e([(b'd', b'c'), (b'c', b'b'), (b'b', b'a'), (b'a', b'd'),
                (b'a', b'e')])),
        Case('reversed duplicate, self pair, # as second name',
             b'x y y x a a b #\n# x c d\n'),
        Case('order of first appearance', e([(b'c', b'b'), (b'a', b'c')])),
        Case('13-neighbour star',
             e([(b'c', b'l%d' % i) for i in range(1, 14)])),
        Case('13-neighbour star, leaves first',
             e([(b'l%d' % i, b'c') for i in range(1, 14)])),
        Case('12 and 24 point lists',
             e([(b'q%d' % i, b'q%d' % i) for i in range(24)])),
        Case('pass limit, 103 points', middle_out_path(103)),
        Case('pass limit, 101 points', middle_out_path(101)),
        Case('worked example of the length', e([(b'12', b'15'),
             (b'15', b'27'), (b'27', b'31'), (b'31', b'12')]), WORKED),
        Case('name numbers that saturate, bounds beyond 32 bits',
             e([(b'99999999999999999999', b'5'), (b'5', b'2147483648'),
                (b'2147483648', b'99999999999')]),
             b'N = 2\nv_a = 1073741824\nv_b = 1073741824\nl_a = 1\n'
             b'l_b = 2\nl_bound = 2147483647\nl_linker = 2147483647\n'),
        Case('integer products beyond 32 bits',
             e([(b'1', b'2'), (b'2', b'3'), (b'3', b'1')]),
             b'N = 1\nv_a = 0\nv_b = 0\nl_a = 1\n'
             b'l_b = 2\nl_bound = 2147483647\nl_linker = 2147483647\n'),
        Case('lengths beyond single precision',
             e([(b'1', b'2'), (b'2', b'3'), (b'3', b'4'), (b'4', b'1')]),
             b'N = 1 v_a = 2 v_b = 2 l_a = 3.4e38 l_b = -3.4e38 '
             b'l_bound = 0 l_linker = 0'),
        Case('ring of 1000 points', ring(1000)),
        Case('ring of 1001 points', ring(1001)),
        Case('ring of 1003 points', ring(1003)),
        Case('79-byte name', e([(b'a' * 79, b'b'), (b'b', b'c'),
                                (b'c', b'a' * 79)])),
        Case('80-byte name', e([(b'a', b'b'), (b'b' * 80, b'a')])),
        Case('80-byte second token of the terminator',
             b'a b\n# ' + b'z' * 80 + b'\n'),
        Case('80-byte token after the terminator',
             b'a b\n# x ' + b'z' * 80 + b'\n'),
        Case('no terminator', b'a b\nb c\nc a'),
        Case('lone last token', b'a b\nb c\nc a\nd'),
        Case('8192 points', pairs_of_new_names(8192)),
        Case('8193 points, extra one first in its pair',
             pairs_of_new_names(8194)),
        Case('8193 points, extra one second in its pair',
             pairs_of_new_names(8192).replace(b'#\n', b'n0 extra\n#\n')),
        Case('16384 points', pairs_of_new_names(16384)),
        Case('16385 points', pairs_of_new_names(16386)),
        Case('16385 points, extra one second in its pair',
             pairs_of_new_names(16384).replace(b'#\n', b'n0 extra\n#\n')),
        Case('parameters in TRACE echo form with its heading',
             e([(b'1', b'2'), (b'2', b'3'), (b'3', b'1')]),
             b'Parameters to calculate physical length are:\n' + WORKED),
        Case('parameters: 40x and no separator',
             e([(b'10', b'20'), (b'20', b'30'), (b'30', b'10')]),
             b'N =40x v_a 3 v_b=1 l_a=2.5 l_b = 1e l_bound = 1 l_linker= 1'),
    ]


# --- Random cases -----------------------------------------------------

SEPARATORS = [b' ', b' ', b'\n', b'\t', b'  ', b'\r\n', b'\v', b'\f',
              b' \n\t']


def letter_name(i):
    s = b''
    i += 1
    while i:
        i, r = divmod(i - 1, 26)
        s = bytes([97 + r]) + s
    return s


def random_names(rnd, n):
    style = rnd.choice(['letters', 'numeric', 'numeric', 'mixed'])
    out = []
    seen = set()
    while len(out) < n:
        k = len(out)
        if style == 'letters':
            nm = letter_name(k)
        elif style == 'numeric':
            r = rnd.random()
            if r < 0.7:
                nm = b'%d' % rnd.randint(0, 60)
            elif r < 0.8:
                nm = b'%03d' % rnd.randint(0, 60)
            elif r < 0.9:
                nm = b'%d%s' % (rnd.randint(0, 60),
                                rnd.choice([b'b', b'x', b'-1', b'.5']))
            else:
                nm = rnd.choice([b'-5', b'+7', b'x12', b'2147483647',
                                 b'2147483648', b'99999999999',
                                 b'4294967296', b'0'])
        else:
            r = rnd.random()
            if r < 0.4:
                nm = letter_name(rnd.randint(0, 60))
            elif r < 0.5:
                nm = letter_name(rnd.randint(0, 30)).upper()
            elif r < 0.6:
                nm = b'%s#%s' % (letter_name(rnd.randint(0, 25)),
                                 letter_name(rnd.randint(0, 25)))
            elif r < 0.7:
                nm = b'#' + letter_name(rnd.randint(0, 25))
            elif r < 0.8:
                nm = b'\xc3\xa9' + letter_name(rnd.randint(0, 25))
            elif r < 0.85:
                nm = bytes(rnd.choice(b'abcxyz')
                           for _ in range(rnd.choice([78, 79])))
            else:
                nm = b'%d%s' % (rnd.randint(0, 99),
                                letter_name(rnd.randint(0, 5)))
        if nm not in seen:
            seen.add(nm)
            out.append(nm)
    return out


def random_edges(rnd, n):
    kind = rnd.choice(['gnp', 'gnp', 'gnp', 'ring', 'tree', 'grid',
                       'complete', 'star', 'cycles'])
    e = set()
    if n < 2:
        return []
    if kind == 'gnp':
        p = rnd.choice([0.03, 0.06, 0.1, 0.15, 0.25, 0.4, 0.7, 0.95])
        if n > 40:
            p = rnd.uniform(0.5, 3.0) / n     # big ones stay sparse
        for i in range(n):
            for j in range(i + 1, n):
                if rnd.random() < p:
                    e.add((i, j))
    elif kind == 'ring':
        e = {(i, (i + 1) % n) for i in range(n)}
        for _ in range(rnd.randint(0, 3)):
            e.add(tuple(rnd.sample(range(n), 2)))
    elif kind == 'tree':
        e = {(rnd.randrange(i), i) for i in range(1, n)}
    elif kind == 'grid':
        w = rnd.randint(2, 5)
        for i in range(n):
            if (i + 1) % w and i + 1 < n:
                e.add((i, i + 1))
            if i + w < n:
                e.add((i, i + w))
    elif kind == 'complete':
        m = min(n, rnd.randint(2, 9))
        e = {(i, j) for i in range(m) for j in range(i + 1, m)}
    elif kind == 'star':
        e = {(0, i) for i in range(1, n)}
    else:
        perm = list(range(n))
        rnd.shuffle(perm)
        k = 0
        while k + 3 <= n:
            m = rnd.randint(3, min(8, n - k))
            cyc = perm[k:k + m]
            e |= {(cyc[i], cyc[(i + 1) % m]) for i in range(m)}
            k += m - rnd.randint(0, 1)   # neighbours may share a point
    return [(a, b) for a, b in e if a != b]


def random_network(rnd):
    n = rnd.choice([0, 1, 2, 3, rnd.randint(3, 10), rnd.randint(5, 20),
                    rnd.randint(10, 40), rnd.randint(10, 40),
                    rnd.randint(40, 150)])
    nm = random_names(rnd, n)
    pairs = []
    for a, b in random_edges(rnd, n):
        if rnd.random() < 0.5:
            a, b = b, a
        pairs.append((a, b))
        if rnd.random() < 0.1:
            pairs.append((a, b) if rnd.random() < 0.5 else (b, a))
    for i in range(n):
        if rnd.random() < 0.15:
            pairs.append((i, i))
    used = {x for p in pairs for x in p}
    pairs += [(i, i) for i in range(n) if i not in used and rnd.random() < 0.8]
    rnd.shuffle(pairs)
    toks = []
    for a, b in pairs:
        a, b = nm[a], nm[b]
        if a[:1] == b'#':
            a, b = b, a
        if a[:1] == b'#':
            continue      # a leading # would end the network
        toks += [a, b]
    r = rnd.random()
    if r < 0.55:
        toks += [b'#']
    elif r < 0.7:
        toks += [b'#', b'x']
    elif r < 0.8:
        toks += [b'#end', b'y', b'more', b'tokens']
    elif r < 0.9:
        pass
    else:
        toks += [rnd.choice([b'lone', b'a', b'x#'])]
    if rnd.random() < 0.02:
        k = rnd.randrange(len(toks) + 1)
        toks.insert(k, b'L' * rnd.choice([80, 81, 200]))
    out = bytearray()
    for t in toks:
        out += t + rnd.choice(SEPARATORS)
    if out and rnd.random() < 0.3:
        out = out.rstrip(b' \t\n\v\f\r')
    return bytes(out)


def fmt_value(rnd, kind):
    extreme = rnd.random() < 0.05
    if kind is int:
        if extreme:
            return rnd.choice([b'2147483647', b'-2147483648', b'65536',
                               b'46341', b'-1'])
        return rnd.choice([b'%d' % rnd.randint(0, 40),
                           b'%d' % rnd.randint(-5, 5),
                           b'%d' % rnd.randint(0, 3),
                           b'+%d' % rnd.randint(0, 9), b'007'])
    if extreme:
        return rnd.choice([b'3.4e38', b'-3.4e38', b'1e-45', b'1e30', b'-0',
                           b'16777217', b'1e-40'])
    x = rnd.choice([0.5, 1.5, 1.25, 2, 0.1, 1e-3, 3.3, 1234.5678, 1e6,
                    0.333333, 7, -1.5, 1e-7, 123456789])
    return rnd.choice([b'%g' % x, b'%.3f' % x, b'%e' % x, b'%.9g' % x,
                       b'%d' % int(x)])


JUNK = [b'', b'x', b'-', b'+', b'.', b'e5', b'1e', b'1e+', b'.5', b'-.5e-2',
        b'inf', b'nan', b'0x10', b'1.5.3', b'99999999999', b'-99999999999',
        b'2147483648', b'-2147483648', b'1e39', b'-1e39', b'1e-46',
        b'3.4028235e38', b'40x', b'=', b'12abc']


def random_params(rnd):
    r = rnd.random()
    if r < 0.12:
        return None
    kinds = [k for _, k in netcycles_model.PARAM_KINDS]
    labels = [nm.encode() for nm, _ in netcycles_model.PARAM_KINDS]
    vals = [fmt_value(rnd, k) for k in kinds]
    if r < 0.5:
        # the echo form, as in TRACE
        text = b''.join(l + b' = ' + v + b'\n' for l, v in zip(labels, vals))
    elif r < 0.7:
        seps = [rnd.choice([b' = ', b'=', b' :', b'\t=\t', b' ', b'\n=\n'])
                for _ in vals]
        text = b''.join(l + s + v + rnd.choice([b'\n', b' ', b''])
                        for l, s, v in zip(labels, seps, vals))
    elif r < 0.85:
        k = rnd.randrange(7)
        vals[k] = rnd.choice(JUNK)
        text = b''.join(l + b' = ' + v + b'\n' for l, v in zip(labels, vals))
    else:
        text = b''.join(l + b' = ' + v + b'\n' for l, v in zip(labels, vals))
        text = text[:rnd.randrange(len(text) + 1)]
    return text


def random_case(seed, k):
    rnd = random.Random('%d/%d' % (seed, k))
    while True:
        net = random_network(rnd)
        params = random_params(rnd)
        try:
            netcycles_model.run(net, {} if params is None
                                else {'PARAMETERS': params},
                                max_steps=SEARCH_BUDGET)
        except netcycles_model.Budget:
            continue
        return Case('random case %d' % k, net, params)


# --- Running and comparing ------------------------------------------

PROGRAMS = {
    'r': ('netreduce', netreduce_model, ['TRACE', 'REDUCED']),
    'c': ('netcycles', netcycles_model, ['TRACE', 'CYCLE_LENGTHS']),
}


def run_program(exe, case, files):
    with tempfile.TemporaryDirectory(prefix='netcmp') as d:
        if case.params is not None:
            with open(os.path.join(d, 'PARAMETERS'), 'wb') as f:
                f.write(case.params)
        try:
            p = subprocess.run([exe], input=case.network, cwd=d,
                               stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=120)
            status, stdout = p.returncode, p.stdout
        except subprocess.TimeoutExpired:
            status, stdout = 'timeout', b''
        got = {}
        for name in files:
            try:
                with open(os.path.join(d, name), 'rb') as f:
                    got[name] = f.read()
            except OSError:
                got[name] = None
    return status, stdout, got


def check(case, exes):
    """Returns None, or (program, output, expected, actual) for the first
    difference."""
    for prog in ('r', 'c'):
        label, model, files = PROGRAMS[prog]
        inputs = {} if case.params is None else {'PARAMETERS': case.params}
        want = model.run(case.network, inputs)
        status, stdout, got = run_program(exes[prog], case, files)
        outputs = [('exit status', str(want.status).encode(),
                    str(status).encode()),
                   ('stdout', want.stdout, stdout)]
        outputs += [(name, want.files[name], got[name]) for name in files]
        for what, w, g in outputs:
            if w != g:
                return label, what, w, g
    return None


def show(data, limit=3000):
    """Bytes made readable; white space other than blank and line feed is
    escaped, since which one it is matters to the reader."""
    if data is None:
        return '(none)'
    out = []
    for b in data[:limit]:
        if b == 10 or 32 <= b < 127 and b != 92:
            out.append(chr(b))
        else:
            out.append({9: '\\t', 13: '\\r', 11: '\\v', 12: '\\f',
                        92: '\\\\'}.get(b, '\\x%02x' % b))
    text = ''.join(out)
    if len(data) > limit:
        text += '\n... (%d bytes in all)' % len(data)
    return text


def save(case):
    d = tempfile.mkdtemp(prefix='netcmp-case-')
    with open(os.path.join(d, 'network'), 'wb') as f:
        f.write(case.network)
    if case.params is not None:
        with open(os.path.join(d, 'PARAMETERS'), 'wb') as f:
            f.write(case.params)
    return d


def describe(case, label, what, want, got):
    lines = ['MISMATCH in %s, %s: %s' % (label, what, case.title),
             '(input saved in %s)' % save(case),
             '--- network input:', show(case.network),
             '--- PARAMETERS:', show(case.params)]
    if got is None:
        lines.append('--- %s was not written' % what)
    else:
        w = [show(x) + '\n' for x in want.split(b'\n')]
        g = [show(x) + '\n' for x in got.split(b'\n')]
        diff = list(difflib.unified_diff(w, g, 'model', label, n=2))
        if len(diff) > 120:
            diff = diff[:120] + ['... diff cut\n']
        lines.append('--- diff (model vs %s):' % label)
        lines.append(''.join(diff).rstrip('\n'))
    return '\n'.join(lines)


def _check_job(args):
    case, exes = args
    if isinstance(case, tuple):
        case = random_case(*case)
    diff = check(case, exes)
    return None if diff is None else (case, diff)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--netreduce', required=True)
    ap.add_argument('--netcycles', required=True)
    ap.add_argument('--count', type=int, default=300)
    ap.add_argument('--seed', type=int, default=20240601)
    ap.add_argument('--jobs', type=int, default=min(8, os.cpu_count() or 1))
    ap.add_argument('--keep-going', action='store_true',
                    help='report every mismatching case, not just the first')
    ap.add_argument('--no-fixed', action='store_true')
    args = ap.parse_args()
    exes = {'r': os.path.abspath(args.netreduce),
            'c': os.path.abspath(args.netcycles)}

    # Random cases are made in the workers, each from its own seed, so a
    # run is reproducible whatever the number of jobs.
    cases = [] if args.no_fixed else fixed_cases()
    cases += [(args.seed, k) for k in range(args.count)]

    failures = 0
    with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for result in pool.map(_check_job, [(c, exes) for c in cases]):
            if result is None:
                continue
            failures += 1
            print(describe(result[0], *result[1]), flush=True)
            print(flush=True)
            if not args.keep_going:
                pool.shutdown(cancel_futures=True)
                break
    if failures:
        print('%d mismatching case(s) of %d' % (failures, len(cases)))
        return 1
    print('no mismatches on %d cases' % len(cases))
    return 0


if __name__ == '__main__':
    sys.exit(main())
