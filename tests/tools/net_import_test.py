"""End-to-end cases of tools/net-import: each format read from a small file
into the pair format, the grid counted by netcycles, and the inputs that
must fail with their status, message and no output.

Usage: net_import_test.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

source, build = (os.path.abspath(a) for a in sys.argv[1:3])
tool = os.path.join(source, "tools", "net-import")
netcycles = os.path.join(build, "netcycles", "netcycles")
data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL " + message)


def run(args, stdin=b"", cwd=None):
    return subprocess.run([tool, *args], input=stdin, capture_output=True, cwd=cwd)


def distribution(pairs, cwd):
    out = subprocess.run([netcycles], input=pairs, capture_output=True, cwd=cwd).stdout.decode()
    return {int(k): int(c) for k, c in re.findall(r"^length\[(\d+)\] = (\d+)$", out, re.M)
            if int(c)}


GRID = {4: 4, 8: 1}
work = tempfile.mkdtemp()  # removed at the end

# Every format of the 3x3 grid, told from the content and named with
# --format: four squares and the ring of 8 round them.
for name, form in [("grid.edgelist", "edgelist"), ("grid.adjlist", "adjlist"),
                   ("grid.graphml", "graphml"), ("grid.gml", "gml")]:
    for args in ([os.path.join(data, name)], ["--format", form, os.path.join(data, name)]):
        done = run(args)
        check(done.returncode == 0 and done.stderr == b"", f"{args}: {done.returncode} {done.stderr}")
        lines = done.stdout.decode().splitlines()
        check(len(lines) == 13 and lines[-1] == "#", f"{args}: wrote {lines}")
        check(distribution(done.stdout, work) == GRID, f"{args}: not the grid's cycles")

# Small files whose pairs are known exactly; standard input and -o too.
exact = [
    ("weighted.ncol", [], "1 2\n2 3\n3 1\n#\n", ""),
    ("triangle-igraph.gml", [], "Si1 O2\nO2 Si3\nSi3 Si1\nSi3 H4\n#\n", ""),
    ("ring.data", [], "1 2\n2 3\n3 4\n4 1\n3 5\n#\n", ""),
    ("directed.graphml", [], "n0 n1\nn1 n2\nn2 n3\nn3 n0\nlone lone\n#\n",
     "net-import: dropped 1 repeated edge and 1 self-loop\n"),
    ("directed.graphml", ["--renumber", "map.txt"], "1 2\n2 3\n3 4\n4 1\n5 5\n#\n",
     "net-import: dropped 1 repeated edge and 1 self-loop\n"),
]
for name, args, pairs, err in exact:
    done = run(args + [os.path.join(data, name)], cwd=work)
    check((done.returncode, done.stdout.decode(), done.stderr.decode()) == (0, pairs, err),
          f"{name} {args}: {done}")
with open(os.path.join(work, "map.txt")) as f:
    check(f.read() == "1\tn0\n2\tn1\n3\tn2\n4\tn3\n5\tlone\n", "--renumber wrote another map")
with open(os.path.join(data, "ring.data"), "rb") as f:
    done = run(["-o", "out.txt"], stdin=f.read(), cwd=work)
with open(os.path.join(work, "out.txt")) as f:
    check(done.returncode == 0 and done.stdout == b"" and f.read().startswith("1 2\n"),
          f"standard input to -o: {done}")

# Text inputs told apart by the shape of their lines, and rewritten names.
text_cases = [
    # comment lines, a dict column holding blanks, a point without edges
    ("# header\n1 2 {'weight': 1, 'c': 'red'}\n% konect\n2 3 {}\n", [], "1 2\n2 3\n#\n"),
    ("a b c\nb c\nd\n", [], "a b\na c\nb c\nd d\n#\n"),
    ("\ufeff1 2\r\n2 3\r\n", [], "1 2\n2 3\n#\n"),
    ("1 2 7\n2 3 8\n", ["--format", "edgelist"], "1 2\n2 3\n#\n"),
    ("1 2 7\n2 3 8\n", ["--format", "adjlist"], "1 2\n1 7\n2 3\n2 8\n#\n"),
    ('graph [ node [ id 1 label "a b" ] node [ id 2 label "a_b" ] node [ id 3 label "c" ]\n'
     "edge [ source 1 target 3 ] ]\n", ["--blanks", "-"], "a-b c\na_b a_b\n#\n"),
    ('<graphml><graph><node id="#1"/><node id="2"/><edge source="#1" target="2"/></graph>'
     "</graphml>", ["--renumber", os.devnull], "1 2\n#\n"),
]
for text, args, pairs in text_cases:
    done = run(args, stdin=text.encode())
    check((done.returncode, done.stdout.decode()) == (0, pairs), f"{text!r} {args}: {done}")

# Inputs that fail: status, the line in the message, nothing on standard output.
long_name = "x" * 80
failing = [
    ("1 2 7\n2 3 8\n", [], r"standard input line 1: every line has 3 columns.*--format edgelist"),
    ("a b\nc {}\n", [], r"line 2: one name before the data column"),
    ("# source,target\n1,2\n2,3\n", [], r"line 2: every line holds one name, so there is no edge"),
    ('<graphml><graph><node id="a b"/></graph></graphml>', [], r"line 1: the name \"a b\" holds a blank.*--blanks"),
    ("a b\nc #d\n", ["--format", "adjlist"], r"line 2: the name \"#d\" begins with #"),
    (f"a b\n\nb {long_name}\n", [], r"line 3: the name beginning \"x{20}\.\.\.\" is longer than 79"),
    ('graph [ node [ id 1 label "a b" ] node [ id 2 label "a_b" ] ]', ["--blanks", "_"],
     r"line 1: the names \"a_b\" and \"a b\" both become \"a_b\"|\"a b\" and \"a_b\" both become"),
    ("<graphml><graph><node id='a'>\n</graph></graphml>", [], r"line 2: not well-formed XML: mismatched tag"),
    ("<graph><node id='a'/></graph>", [], r"line 1: an XML file whose root is <graph>"),
    ('<graphml><graph><hyperedge/></graph></graphml>', [], r"a <hyperedge>"),
    ("graph [\n node [ id 1 ]\n edge [ source 1 target 2 ]\n]\n", [], r"line 3: an edge to 2, which is the id of no node"),
    ("graph [\n node [ id 1 ]\n", [], r"line 1: a \[ that is never closed"),
    ("title\n\n2 atoms\n1 bonds\n\nAtoms\n\n1 1 0 0 0\n2 1 0 0 0\n\nBonds\n\n1 1 1\n", [],
     r"line 13: a bond line needs 4 columns"),
    ("title\n\n2 atoms\n2 bonds\n\nAtoms\n\n1 1 0 0 0\n2 1 0 0 0\n\nBonds\n\n1 1 1 2\n", [],
     r"line 13: the header gives 2 bonds, the Bonds section lists 1"),
    ("title\n\n2 atoms\n\nAtoms\n\n1 1 0 0 0\n2 1 0 0 0\n\nBonds\n\n1 1 1 b\n", [],
     r"line 12: columns 3 and 4 are not atom ids"),
    ("title\n\n2 atoms\n1 bonds\n\nAtoms\n\n1 1 0 0 0\n2 1 0 0 0\n", [],
     r"without a Bonds section"),
    ("\n \n", [], r"line 1: the input is empty"),
    ("# only comments\n", [], r"no point in this"),
]
for text, args, message in failing:
    done = run(args, stdin=text.encode())
    err = done.stderr.decode()
    check(done.returncode == 1 and re.search(message, err) and done.stdout == b"",
          f"{text!r} {args}: status {done.returncode}, {err!r}")

# The command line.
for args, status, message in [
    ([os.path.join(work, "missing.txt")], 1, r"cannot read .*missing\.txt: No such file"),
    (["--format", "csv"], 2, r"invalid choice: 'csv'"),
    (["--blanks", " "], 2, r"--blanks needs a replacement without blanks"),
    (["-o", os.path.join(work, "no", "dir")], 1, r"cannot write .*no/dir: No such file"),
]:
    done = run(args, stdin=b"a b\n")
    check(done.returncode == status and re.search(message, done.stderr.decode()),
          f"{args}: status {done.returncode}, {done.stderr!r}")

shutil.rmtree(work)
print(f"{len(failures)} failed" if failures else "every format read and every bad input refused")
sys.exit(1 if failures else 0)
