#!/usr/bin/env python3
"""Reference model of netreduce: reads the network on stdin, writes the
reports on stdout and the files TRACE and REDUCED in the working directory.

Used as a module by compare.py (run() works on bytes in memory) or as a
program on its own.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from network_model import (ProgramExit, Result, initial_report,  # noqa: E402
                           point_list, print_set, read_network, run_main)

MAX_POINTS = 16384
MAX_PASSES = 50


def run(data, inputs=None):
    out = {'stdout': bytearray(), 'trace': bytearray(),
           'reduced': bytearray()}
    try:
        _main(data, out)
        status, reason = 0, ''
    except ProgramExit as e:
        status, reason = e.status, e.reason
    return Result(bytes(out['stdout']), status,
                  {'TRACE': bytes(out['trace']),
                   'REDUCED': bytes(out['reduced'])}, reason)


def _main(data, out):
    stdout, trace, reduced = out['stdout'], out['trace'], out['reduced']
    size = []
    subsumed = []
    all_points = set()
    singletons = []   # name sets in slot order, i.e. by element index

    def new_point(i):
        all_points.add(i)
        singletons.append(i)
        size.append(1)
        subsumed.append({i})

    net = read_network(data, MAX_POINTS, out, True, new_point)
    names, nbhd = net.names, net.nbhd

    def ps(members):
        return print_set(names, members)

    trace += b'point neighborhoods \n'
    for i in range(len(names)):
        trace += (ps([i]) + b' -> ' + ps(nbhd[i]) + b'   subsumed = '
                  + ps(subsumed[i]) + b'\n')

    text, current = initial_report(net, all_points)
    stdout += text

    def closure(x):
        n_s = set(nbhd[x])
        c = n_s | {x}
        cl = {x}
        for i in sorted(n_s):
            if nbhd[i] <= c:
                cl.add(i)
        return cl

    def one_pass(pass_set):
        nonlocal trace
        trace += b"In 'delete_subsumed_elements' \n"
        deleted = 0
        for x in list(singletons):
            cl = closure(x)
            for y in sorted(nbhd[x]):
                if y not in cl:
                    continue
                trace += (ps([y]) + b'.NBHD = ' + ps(nbhd[y])
                          + b' is subsumed by ' + ps([x]) + b'.cl = '
                          + ps(cl) + b'\n')
                pass_set.add(y)
                size[x] += size[y]
                subsumed[x] |= subsumed[y]
                trace += ps([x]) + b'.subsumed = ' + ps(subsumed[x]) + b'\n'
                deleted += 1
                nbhd[x].discard(y)
                nbhd[y].discard(x)
                for z in sorted(nbhd[y]):
                    nbhd[y].discard(z)
                    nbhd[z].discard(y)
                all_points.discard(y)
                singletons.remove(y)
        return deleted

    pass_set = set()
    for k in range(1, MAX_PASSES + 1):
        stdout += b'Iteration: %d\n' % k
        d = one_pass(pass_set)
        stdout += b'  n_subsumed = %d\n' % d
        if d == 0:
            break
        stdout += b'Subsumed points are: ' + ps(pass_set) + b'\n'
        stdout += b'New Network Structure\n'
        text, current = point_list(net, all_points)
        stdout += text
        stdout += b'Neighborhood Structure after iteration %d\n' % k
        trace += b'{point}[size] -> {neighborhood}\n'
        total = 0
        for p in current:
            trace += (ps([p]) + b'[%d] ' % size[p] + ps(subsumed[p])
                      + b'\t -> ' + ps(nbhd[p]) + b'\n')
            total += size[p]
        stdout += b'{sets}[total] = %d\n' % total
        pass_set.clear()

    stdout += b'\nFinal reduced network\n'
    stdout += b'%d points/nodes\n' % len(current)
    stdout += b'{point}[size] -> {neighborhood}\n'
    edges = 0
    for p in current:
        stdout += ps([p]) + b'[%d]' % size[p] + b' -> ' + ps(nbhd[p]) + b'\n'
        edges += len(nbhd[p])
    stdout += b'%d directed edges in reduced network\n' % edges
    stdout += b'\n{point}[size] -> {subsumed points}\n'
    for p in current:
        stdout += (ps([p]) + b'[%d]' % size[p] + b' -> ' + ps(subsumed[p])
                   + b'\n')

    for p in current:
        for q in sorted(nbhd[p]):
            if q > p:
                # An edge is written from its end that does not begin with
                # "#", so that the file reads back in full.
                first, second = (q, p) if names[p][:1] == b'#' else (p, q)
                reduced += names[first] + b' ' + names[second] + b'\n'
    reduced += b'#\n'


if __name__ == '__main__':
    sys.exit(run_main(run, ['TRACE', 'REDUCED']))
