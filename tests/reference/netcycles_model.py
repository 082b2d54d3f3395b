#!/usr/bin/env python3
"""Reference model of netcycles: reads the network on stdin and the file
PARAMETERS, writes the reports on stdout and the files TRACE and
CYCLE_LENGTHS in the working directory.

Used as a module by compare.py (run() works on bytes in memory) or as a
program on its own.
"""

import math
import os
import re
import struct
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from network_model import (ProgramExit, Result, initial_report,  # noqa: E402
                           print_set, read_network, run_main)

MAX_POINTS = 8192
MAX_LENGTH = 1000
INT_MAX = 2**31 - 1
INT_MIN = -2**31
FLT_MAX = struct.unpack('<f', b'\xff\xff\x7f\x7f')[0]

sys.setrecursionlimit(20000)


class Budget(Exception):
    """The search got bigger than the caller allowed."""


def f32(x):
    """Rounds a double to the nearest binary32 (ties to even)."""
    try:
        return struct.unpack('f', struct.pack('f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def fmt_float(x):
    """A float as the default ostream notation writes it."""
    if math.isnan(x):
        return '-nan' if math.copysign(1.0, x) < 0 else 'nan'
    if math.isinf(x):
        return 'inf' if x > 0 else '-inf'
    return '%g' % x


# --- Formatted extraction from PARAMETERS, as libstdc++ does it ---------

WS = b' \t\n\v\f\r'
DIGITS = b'0123456789'
FLOAT_TEXT = re.compile(r'[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?\Z')


def _round_f32_fraction(f):
    """Exact rounding of a positive rational to binary32; inf on overflow."""
    e = f.numerator.bit_length() - f.denominator.bit_length()
    if Fraction(2) ** e > f:
        e -= 1
    elif Fraction(2) ** (e + 1) <= f:
        e += 1
    if e < -126:
        e = -126
    m = round(f / Fraction(2) ** (e - 23))
    if m == 2**24:
        m //= 2
        e += 1
    if e > 127:
        return math.inf
    return math.ldexp(m, e - 23)


def decimal_to_f32(text):
    """strtof of a decimal text that FLOAT_TEXT accepts, correctly rounded."""
    neg = text[0] == '-'
    body = text.lstrip('+-')
    mant, _, exp = body.partition('e')
    ip, _, fp = mant.partition('.')
    digits = (ip + fp).lstrip('0')
    if not digits:
        return -0.0 if neg else 0.0
    e10 = int(exp or '0') - len(fp)
    mag = len(digits) - 1 + e10
    if mag >= 39:
        v = math.inf
    elif mag <= -47:
        v = 0.0
    else:
        v = _round_f32_fraction(Fraction(int(digits)) * Fraction(10) ** e10)
    return -v if neg else v


class CxxIstream:
    """The parts of std::istream extraction that read_parameters uses:
    string, char, int and float, with failbit and eofbit."""

    def __init__(self, data):
        self.d = data
        self.p = 0
        self.fail = False
        self.eof = False

    def _sentry(self):
        if self.fail or self.eof:
            self.fail = True
            return False
        d = self.d
        while self.p < len(d) and d[self.p] in WS:
            self.p += 1
        if self.p == len(d):
            self.fail = self.eof = True
            return False
        return True

    def _peek(self):
        return self.d[self.p] if self.p < len(self.d) else None

    def string(self):
        if not self._sentry():
            return
        d = self.d
        while self.p < len(d) and d[self.p] not in WS:
            self.p += 1
        if self.p == len(d):
            self.eof = True

    def char(self):
        if self._sentry():
            self.p += 1

    def integer(self):
        """The value stored, or None when the variable is left alone."""
        if not self._sentry():
            return None
        neg = False
        c = self._peek()
        if c in (ord('+'), ord('-')):
            neg = c == ord('-')
            self.p += 1
        start = self.p
        while self._peek() is not None and self._peek() in DIGITS:
            self.p += 1
        text = self.d[start:self.p]
        if self.p == len(self.d):
            self.eof = True
        if not text:
            self.fail = True
            return 0
        v = int(text)
        if neg:
            v = -v
        if v > INT_MAX:
            self.fail = True
            return INT_MAX
        if v < INT_MIN:
            self.fail = True
            return INT_MIN
        return v

    def floating(self):
        """The value stored, or None when the variable is left alone."""
        if not self._sentry():
            return None
        d = self.d
        xt = []
        c = self._peek()
        if c in (ord('+'), ord('-')):
            xt.append(chr(c))
            self.p += 1
        found_mantissa = False
        while self._peek() == ord('0'):
            if not found_mantissa:
                xt.append('0')
                found_mantissa = True
            self.p += 1
        found_dec = found_sci = False
        while self.p < len(d):
            c = d[self.p]
            if c in DIGITS:
                xt.append(chr(c))
                found_mantissa = True
            elif c == ord('.') and not found_dec and not found_sci:
                xt.append('.')
                found_dec = True
            elif c in (ord('e'), ord('E')) and not found_sci \
                    and found_mantissa:
                xt.append('e')
                found_sci = True
                self.p += 1
                if self.p < len(d):
                    if d[self.p] in (ord('+'), ord('-')):
                        xt.append(chr(d[self.p]))
                    else:
                        continue
                else:
                    break
            else:
                break
            self.p += 1
        if self.p == len(d):
            self.eof = True
        text = ''.join(xt)
        if not FLOAT_TEXT.match(text):
            self.fail = True
            return 0.0
        v = decimal_to_f32(text)
        if math.isinf(v):
            self.fail = True
            return math.copysign(FLT_MAX, v)
        return v


PARAM_KINDS = [('N', int), ('v_a', int), ('v_b', int), ('l_a', float),
               ('l_b', float), ('l_bound', int), ('l_linker', int)]


def read_parameters(data):
    """The seven values in file order; all zero when there is no file."""
    values = [0 if kind is int else 0.0 for _, kind in PARAM_KINDS]
    if data is None:
        return values
    s = CxxIstream(data)
    for k, (_, kind) in enumerate(PARAM_KINDS):
        s.string()
        s.char()
        v = s.integer() if kind is int else s.floating()
        if v is not None:
            values[k] = v
    return values


def parameter_echo(values):
    def show(v, kind):
        return str(v) if kind is int else fmt_float(v)
    head = 'Parameters to calculate physical length are:\n'
    out = head
    tr = head
    labels = ['\t  N = ', '\tv_a = ', '\tv_b = ', '\tl_a = ', '\tl_b = ',
              '\tl_bound = ', '\tl_linker = ']
    for (name, kind), label, v in zip(PARAM_KINDS, labels, values):
        out += label + show(v, kind) + '\n'
        tr += name + ' = ' + show(v, kind) + '\n'
    return (out + '\n').encode(), (tr + '\n').encode()


def name_number(name):
    v = 0
    for c in name:
        if c not in DIGITS:
            break
        v = v * 10 + (c - 48)
    return min(v, 2**63 - 1)


# --- Set slots --------------------------------------------------------

class SetTable:
    """Slot hand-out of the set manager's sets table: fresh slots ascending,
    the slot freed last taken first.  Doubling only ever happens with no
    free slot, so it just continues the fresh sequence."""

    def __init__(self):
        self.free = []
        self.fresh = 0
        self.bits = {}

    def create(self, bits=0):
        if self.free:
            slot = self.free.pop()
        else:
            slot = self.fresh
            self.fresh += 1
        self.bits[slot] = bits
        return slot

    def destroy(self, slot):
        del self.bits[slot]
        self.free.append(slot)


def run(data, inputs=None, max_steps=None):
    inputs = inputs or {}
    out = {'stdout': bytearray(), 'trace': bytearray(),
           'lengths': bytearray()}
    try:
        _main(data, inputs.get('PARAMETERS'), out, max_steps)
        status, reason = 0, ''
    except ProgramExit as e:
        status, reason = e.status, e.reason
    return Result(bytes(out['stdout']), status,
                  {'TRACE': bytes(out['trace']),
                   'CYCLE_LENGTHS': bytes(out['lengths'])}, reason)


def _main(data, param_text, out, max_steps):
    stdout, trace, lengths = out['stdout'], out['trace'], out['lengths']
    sets = SetTable()
    sets.create()                 # PROCESSED_NODES
    sets.create()                 # ALL_POINTS, the reader's first set

    def new_point(i):
        sets.create()             # name
        sets.create()             # NBHD

    net = read_network(data, MAX_POINTS, out, False, new_point)
    names = net.names
    n = len(names)

    params = read_parameters(param_text)
    echo_out, echo_trace = parameter_echo(params)
    stdout += echo_out
    trace += echo_trace

    text, points = initial_report(net, range(n))
    stdout += text

    nb = [sorted(s) for s in net.nbhd]
    seq = [0] * (MAX_LENGTH + 2)
    state = {'len': 1, 'prefix': 0, 'processed': 0, 'steps': 0}
    cols = {}

    def add_cycle_to_col(cycle, col):
        for m in sorted(col):
            c, mb = sets.bits[cycle], sets.bits[m]
            if m == cycle or c & ~mb == 0:
                col.discard(m)
                sets.destroy(m)
                col.add(cycle)
            elif mb & ~c == 0:
                sets.destroy(cycle)
                return
        col.add(cycle)

    def extend(start, col, last):
        if max_steps is not None:
            state['steps'] += 1
            if state['steps'] > max_steps:
                raise Budget()
        if state['len'] > MAX_LENGTH:
            trace.extend(b'Exceeded MAX_LENGTH  = %d\n' % MAX_LENGTH)
            members = [i for i in range(n) if state['prefix'] >> i & 1]
            trace.extend(b'cycle_prefix = ' + print_set(names, members)
                         + b'\n')
            state['prefix'] &= ~(1 << last)
            state['len'] -= 1
            return 0
        for w in nb[last]:
            if state['processed'] >> w & 1:
                continue
            if w == start:
                if state['len'] <= 2:
                    continue
                if state['prefix'] & state['processed']:
                    break
                add_cycle_to_col(sets.create(state['prefix']), col)
                break
            if w == seq[state['len'] - 1]:
                continue
            if state['prefix'] >> w & 1:
                break
            state['prefix'] |= 1 << w
            state['len'] += 1
            seq[state['len']] = w
            extend(start, col, w)
        state['prefix'] &= ~(1 << last)
        state['len'] -= 1
        return 0

    for s in points:
        state['len'] = 1
        seq[1] = s
        col = cols[s] = set()
        prefix_slot = sets.create()   # never destroyed; it holds its slot
        state['prefix'] = 1 << s
        line = b'BEGIN cycle from ' + print_set(names, [s]) + b'\n'
        trace += line
        stdout += line
        for u in nb[s]:
            state['prefix'] |= 1 << u
            state['len'] += 1
            seq[state['len']] = u
            extend(s, col, u)
        sets.bits[prefix_slot] = state['prefix']
        state['processed'] |= 1 << s

    N, v_a, v_b, l_a, l_b, l_bound, l_linker = params
    bound_a = N * v_a
    bound_b = (v_a + v_b) * N
    length = [0] * (MAX_LENGTH + 1)
    largest = 0
    for s in points:
        for c in sorted(cols[s]):
            bits = sets.bits[c]
            members = [i for i in range(n) if bits >> i & 1]
            k = len(members)
            largest = max(largest, k)
            length[k] += 1
            nums = [name_number(names[i]) for i in members]
            trace += (b'%d links, ' % k
                      + b''.join(b'%d ' % x for x in nums) + b'\n')
            n_a = sum(1 for x in nums if x <= bound_a)
            n_b = sum(1 for x in nums if bound_a < x <= bound_b)
            n_bound = k - n_a - n_b
            trace += b'n_a = %d, n_b = %d, n_bound = %d\n' % (n_a, n_b,
                                                              n_bound)
            trace += b'physical length = '
            t = f32(float(l_linker * k))
            t = f32(t + f32(float(n_a) * l_a))
            t = f32(t + f32(float(n_b) * l_b))
            phys = f32(f32(float(l_bound * n_bound)) + t)
            text = fmt_float(phys).encode() + b'\n'
            lengths += text
            trace += text

    stdout += b'\nCycle length distribution;\n'
    for k in range(1, largest + 1):
        stdout += b'length[%d] = %d\n' % (k, length[k])


if __name__ == '__main__':
    sys.exit(run_main(run, ['TRACE', 'CYCLE_LENGTHS']))
