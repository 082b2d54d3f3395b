#!/usr/bin/env python3
"""Command lines of both programs, as a table: arguments, standard input and
the files present beforehand; then the exit status, standard output,
standard error, and the files afterwards. A refused command line must leave
every file of an earlier run as it was.

Usage: command_line_cases.py NETREDUCE NETCYCLES
"""
import os
import re
import subprocess
import sys
import tempfile

from case_report import run_cases

NETWORK = "a b\nb c\nc a\nc d\n#\n"
PARAMETERS = "N = 1\nv_a = 1\nv_b = 1\nl_a = 1\nl_b = 1\nl_bound = 1\nl_linker = 1\n"
OTHER_PARAMETERS = "N = 1\nv_a = 1\nv_b = 1\nl_a = 2\nl_b = 2\nl_bound = 2\nl_linker = 2\n"
# The files of an earlier run, which a refused command line must not touch.
EARLIER = {"TRACE": "earlier TRACE\n", "REDUCED": "earlier REDUCED\n#\n",
           "CYCLE_LENGTHS": "1\n2\n3\n", "net.txt": NETWORK, "PARAMETERS": PARAMETERS}


def hint(program):
    return f"Try '{program} --help' for more information.\n"


def usage(program, what):
    return f"{program}: {what}\n" + hint(program)


def row(name, program, args, status, stdout=None, stderr="", stdin="", before=None,
        setup=None, after=None, untouched=False, like=None):
    """stdout/stderr: exact text, a compiled regex, or None for "anything".
    after: {path: text or None (absent)}. untouched: every file of `before`
    is as it was. like: (program, args, stdin) of a run whose standard output
    and files this one must equal, in a directory of its own."""
    return dict(name=name, program=program, args=args, status=status, stdout=stdout,
                stderr=stderr, stdin=stdin, before=EARLIER if before is None else before,
                setup=setup, after=after or {}, untouched=untouched, like=like)


R, C = "netreduce", "netcycles"
VERSION = re.compile(r"^(netreduce|netcycles) \d+\.\d+\.\d+\n$")
CASES = [
    # Asking for help or the version reads nothing and writes no file.
    row("help", C, ["--help"], 0, stdout=re.compile(r"^Usage: netcycles \[OPTION\]\.\.\. \[FILE\]\n"),
        untouched=True),
    row("help-short", R, ["-h"], 0, stdout=re.compile(r"^Usage: netreduce \[OPTION\]\.\.\. \[FILE\]\n"),
        untouched=True),
    row("help-after-a-file", R, ["net.txt", "--help"], 0, stdout=re.compile(r"^Usage: "), untouched=True),
    row("version", C, ["--version"], 0, stdout=VERSION, untouched=True),
    row("version-netreduce", R, ["--version"], 0, stdout=VERSION, untouched=True),
    # Mistakes: one line, the hint, status 2, nothing touched.
    row("unknown-long-option", C, ["--bogus"], 2, stdout="",
        stderr=usage(C, "unknown option '--bogus'"), untouched=True),
    row("unknown-long-option-with-value", R, ["--bogus=1"], 2, stdout="",
        stderr=usage(R, "unknown option '--bogus'"), untouched=True),
    row("unknown-short-option", R, ["-x"], 2, stdout="", stderr=usage(R, "unknown option '-x'"),
        untouched=True),
    row("unknown-short-option-in-a-cluster", C, ["-hx"], 2, stdout="",
        stderr=usage(C, "unknown option '-x'"), untouched=True),
    row("missing-value-short", C, ["-C"], 2, stdout="", stderr=usage(C, "option '-C' needs a value"),
        untouched=True),
    row("missing-value-long", R, ["--directory"], 2, stdout="",
        stderr=usage(R, "option '--directory' needs a value"), untouched=True),
    row("flag-with-a-value", C, ["--help=yes"], 2, stdout="",
        stderr=usage(C, "option '--help' takes no value"), untouched=True),
    row("option-of-the-other-program", R, ["--parameters", "PARAMETERS"], 2, stdout="",
        stderr=usage(R, "unknown option '--parameters'"), untouched=True),
    row("two-files", C, ["net.txt", "other.txt"], 2, stdout="",
        stderr=usage(C, "more than one file given ('net.txt' and 'other.txt'); the network is read from one"),
        untouched=True),
    row("empty-directory-name", R, ["-C", ""], 2, stdout="",
        stderr=usage(R, "option '--directory' needs a directory name"), untouched=True),
    row("no-such-directory", C, ["-C", "nowhere"], 2, stdout="",
        stderr="netcycles: cannot use directory nowhere: No such file or directory\n", untouched=True),
    row("directory-is-a-file", R, ["--directory=net.txt"], 2, stdout="",
        stderr="netreduce: cannot use directory net.txt: Not a directory\n", untouched=True),
    row("no-such-network-file", C, ["network.txt"], 2, stdout="",
        stderr="netcycles: cannot open network.txt: No such file or directory\n", untouched=True),
    row("network-file-is-a-directory", R, ["."], 2, stdout="",
        stderr="netreduce: cannot open .: Is a directory\n", untouched=True),
    row("no-such-parameter-file", C, ["--parameters", "P2"], 2, stdout="",
        stderr="netcycles: cannot open P2: No such file or directory\n", untouched=True),
    # A ring-size bound.
    row("max-length-not-a-number", C, ["--max-length", "ten"], 2, stdout="",
        stderr=usage(C, "option '--max-length' needs a whole number from 3 to 1000, not 'ten'"),
        untouched=True),
    row("max-length-too-small", C, ["--max-length=2", "net.txt"], 2, stdout="",
        stderr=usage(C, "option '--max-length' needs a whole number from 3 to 1000, not '2'"),
        untouched=True),
    row("max-length-too-large", C, ["--max-length", "1001"], 2, stdout="",
        stderr=usage(C, "option '--max-length' needs a whole number from 3 to 1000, not '1001'"),
        untouched=True),
    row("max-length-with-a-sign", C, ["--max-length", "+5"], 2, stdout="",
        stderr=usage(C, "option '--max-length' needs a whole number from 3 to 1000, not '+5'"),
        untouched=True),
    row("max-length-counts-the-rings-within-it", C, ["--max-length", "4", "rings.txt"], 0,
        setup="printf 'a b\\nb c\\nc a\\nd e\\ne f\\nf g\\ng d\\nh i\\ni j\\nj k\\nk l\\nl m\\nm h\\n#\\n' > rings.txt",
        stdout=re.compile(r"\nCycle length distribution;\nlength\[1\] = 0\nlength\[2\] = 0\n"
                          r"length\[3\] = 1\nlength\[4\] = 1\n$"),
        stderr=re.compile(r"^netcycles: the search cut [0-9,]+ paths? that could not close within 4 "
                          r"points: cycles of more than 4 points are not counted\n$"),
        after={"CYCLE_LENGTHS": "6\n8\n"}),
    # The number of threads: the output is that of one thread, whatever it is.
    row("threads-every-core", C, ["--threads", "0", "net.txt"], 0, like=(C, [], NETWORK)),
    row("threads-one", C, ["--threads=1"], 0, stdin=NETWORK, like=(C, [], NETWORK)),
    row("threads-four-with-table", C, ["--threads", "4", "--cycles", "t.csv", "net.txt"], 0,
        after={"t.csv": "start,points,length,ring\na,3,6,a b c\n"}, like=(C, [], NETWORK)),
    row("threads-missing-value", C, ["net.txt", "--threads"], 2, stdout="",
        stderr=usage(C, "option '--threads' needs a value"), untouched=True),
] + [
    row(f"threads-refused-{name}", C, [f"--threads={value}", "net.txt"], 2, stdout="",
        stderr=usage(C, f"option '--threads' needs a whole number from 0 to 1024, not '{value}'"),
        untouched=True)
    for name, value in [("negative", "-1"), ("word", "x"), ("trailing-letter", "2x"), ("empty", ""),
                        ("one-too-many", "1025"), ("past-64-bits", "99999999999999999999"),
                        ("with-a-sign", "+4")]
] + [
    # An input that is also an output.
    row("standard-input-is-reduced", R, [], 2, stdin="@REDUCED", stdout="",
        stderr="netreduce: standard input is REDUCED, which this run would empty; copy it first\n",
        untouched=True),
    row("standard-input-is-trace", C, [], 2, stdin="@TRACE", stdout="",
        stderr="netcycles: standard input is TRACE, which this run would empty; copy it first\n",
        untouched=True),
    row("network-file-is-trace", R, ["TRACE"], 2, stdout="",
        stderr="netreduce: TRACE is an input and an output of this run, which would empty it; copy it first\n",
        untouched=True),
    row("network-file-is-a-hard-link-to-lengths", C, ["copy"], 2, setup="ln CYCLE_LENGTHS copy",
        stdout="", stderr="netcycles: copy is CYCLE_LENGTHS, which this run would empty; copy it first\n",
        untouched=True),
    row("parameters-link-to-trace", C, [], 2, stdin=NETWORK, setup="rm PARAMETERS; ln -s TRACE PARAMETERS",
        stdout="", stderr="netcycles: PARAMETERS is TRACE, which this run would empty; copy it first\n",
        after={"TRACE": EARLIER["TRACE"], "CYCLE_LENGTHS": EARLIER["CYCLE_LENGTHS"]}),
    row("input-in-another-directory-is-no-output", R, ["-C", "out", "REDUCED"], 0, setup="mkdir out",
        stdout=None, after={"REDUCED": EARLIER["REDUCED"]}),
    # The network from a file, from "-", after "--".
    row("network-file", C, ["net.txt"], 0, like=(C, [], NETWORK)),
    row("dash-is-standard-input", R, ["-"], 0, stdin=NETWORK, like=(R, [], NETWORK)),
    row("file-named-like-an-option", R, ["--", "-n.txt"], 0, setup="cp net.txt ./-n.txt",
        like=(R, [], NETWORK)),
    row("options-after-the-file", C, ["net.txt", "-C", "out"], 0, setup="mkdir out; cp PARAMETERS out/",
        stdout=None, after={"out/CYCLE_LENGTHS": "6\n", "TRACE": EARLIER["TRACE"],
                            "CYCLE_LENGTHS": EARLIER["CYCLE_LENGTHS"]}),
    # Where the files go and where the parameters come from.
    row("directory-holds-every-output", R, ["-Cout"], 0, stdin=NETWORK, setup="mkdir out",
        after={"out/REDUCED": "#\n", "REDUCED": EARLIER["REDUCED"], "TRACE": EARLIER["TRACE"]},
        like=(R, [], NETWORK)),
    row("directory-without-parameters", C, ["--directory", "out"], 0, stdin=NETWORK, setup="mkdir out",
        stderr="netcycles: warning: out/PARAMETERS: cannot read the file (No such file or directory); "
               "all parameters are 0\n",
        after={"out/CYCLE_LENGTHS": "0\n", "CYCLE_LENGTHS": EARLIER["CYCLE_LENGTHS"]}),
    row("parameters-from-another-file", C, ["--parameters=P2"], 0, stdin=NETWORK,
        setup=f"printf '{OTHER_PARAMETERS}' > P2", after={"CYCLE_LENGTHS": "12\n"}),
    row("parameters-file-and-directory", C, ["-C", "out", "--parameters", "P2"], 0, stdin=NETWORK,
        setup=f"mkdir out; printf '{OTHER_PARAMETERS}' > P2", after={"out/CYCLE_LENGTHS": "12\n"}),
    # The table of cycles and the summary: named from the working directory,
    # never an input or another output of the run.
    row("table-and-summary", C, ["-C", "out", "--cycles", "t.csv", "--summary=s.json"], 0, stdin=NETWORK,
        setup="mkdir out; cp PARAMETERS out/",
        after={"t.csv": "start,points,length,ring\na,3,6,a b c\n", "out/CYCLE_LENGTHS": "6\n",
               "out/t.csv": None, "s.json.tmp": None}),
    row("table-and-summary-leave-the-rest-alone", C, ["--cycles", "t.csv", "--summary", "s.json"], 0,
        stdin=NETWORK, like=(C, [], NETWORK)),
    row("table-is-trace", C, ["--cycles", "TRACE"], 2, stdin=NETWORK, stdout="",
        stderr=usage(C, "option '--cycles' names TRACE, which this run writes already"), untouched=True),
    row("summary-is-lengths-in-the-directory", C, ["-C", "out", "--summary", "./out/CYCLE_LENGTHS"], 2,
        stdin=NETWORK, setup="mkdir out", stdout="",
        stderr=usage(C, "option '--summary' names out/CYCLE_LENGTHS, which this run writes already"),
        untouched=True),
    row("table-and-summary-in-one-file", C, ["--cycles", "t", "--summary", "./t"], 2, stdin=NETWORK,
        stdout="", stderr=usage(C, "option '--summary' names t, which this run writes already"),
        untouched=True),
    row("table-without-a-name", C, ["--cycles="], 2, stdin=NETWORK, stdout="",
        stderr=usage(C, "option '--cycles' needs a file name"), untouched=True),
    row("table-is-the-network", C, ["net.txt", "--cycles", "net.txt"], 2, stdout="",
        stderr="netcycles: net.txt is an input and an output of this run, which would empty it; copy it first\n",
        untouched=True),
    row("summary-is-a-link-to-the-parameters", C, ["--summary", "s.json"], 2, stdin=NETWORK,
        setup="ln PARAMETERS s.json", stdout="",
        stderr="netcycles: PARAMETERS is s.json, which this run would empty; copy it first\n",
        untouched=True),
    row("table-cannot-be-created", C, ["--cycles", "nowhere/t.csv"], 1, stdin=NETWORK, stdout="",
        stderr="netcycles: cannot create nowhere/t.csv: No such file or directory\n"),
    # Closed standard descriptors: nothing lands in the files.
    row("standard-output-closed", R, [], 1, stdin=NETWORK, stdout="@closed",
        stderr="netreduce: cannot write standard output: Bad file descriptor\n",
        like=(R, [], NETWORK)),
    row("standard-error-closed", C, [], 0, stdin=NETWORK, stderr="@closed", setup="rm PARAMETERS",
        after={"CYCLE_LENGTHS": "0\n"}, like=(C, ["--parameters", "/dev/null"], NETWORK)),
    row("standard-input-closed", R, [], 1, stdin="@closed", stdout="",
        stderr="netreduce: cannot read standard input: Bad file descriptor\n"),    # One write a line instead of blocks: the same output, the same failures.
    row("line-buffered", R, ["--line-buffered"], 0, stdin=NETWORK, like=(R, [], NETWORK)),
    row("line-buffered-shortened", C, ["--line", "net.txt"], 0, like=(C, [], NETWORK)),
    row("line-buffered-with-a-value", R, ["--line-buffered=yes"], 2, stdout="",
        stderr=usage(R, "option '--line-buffered' takes no value"), untouched=True),
    row("line-buffered-standard-output-closed", C, ["--line-buffered"], 1, stdin=NETWORK,
        stdout="@closed", stderr="netcycles: cannot write standard output: Bad file descriptor\n"),
    row("line-buffered-trace-on-a-full-disk", R, ["--line-buffered"], 1, stdin=NETWORK, stdout=None,
        setup="ln -sf /dev/full TRACE", stderr="netreduce: cannot write TRACE: No space left on device\n"),
]


def files_of(directory):
    found = {}
    for root, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(root, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                found[os.path.relpath(path, directory)] = f.read()
    return found


def execute(binary, case, cwd):
    """Runs one command line through the shell; stdin may be text, "@NAME"
    (a file of the run directory) or "@closed", stdout and stderr "@closed"."""
    stdin, stdout, stderr = case["stdin"], case["stdout"], case["stderr"]
    redirect = {"stdin": "<.stdin", "stdout": ">.stdout", "stderr": "2>.stderr"}
    if stdin == "@closed":
        redirect["stdin"] = "<&-"
    elif isinstance(stdin, str) and stdin.startswith("@"):
        redirect["stdin"] = "<" + stdin[1:]
    else:
        with open(os.path.join(cwd, ".stdin"), "w") as f:
            f.write(stdin)
    if stdout == "@closed":
        redirect["stdout"] = ">&-"
    if stderr == "@closed":
        redirect["stderr"] = "2>&-"
    command = " ".join(["exec", shell_quote(binary)] + [shell_quote(a) for a in case["args"]] +
                       [redirect["stdin"], redirect["stdout"], redirect["stderr"]])
    done = subprocess.run(["bash", "-c", command], cwd=cwd, timeout=60)
    out = read_and_remove(cwd, ".stdout")
    err = read_and_remove(cwd, ".stderr")
    read_and_remove(cwd, ".stdin")
    return done.returncode, out, err


def read_and_remove(cwd, name):
    path = os.path.join(cwd, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data.decode("utf-8", "replace")


def shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def matches(expected, actual):
    if expected is None or expected == "@closed":
        return True
    if isinstance(expected, re.Pattern):
        return actual is not None and expected.search(actual) is not None
    return actual == expected


def check(binaries, case):
    failures = []
    with tempfile.TemporaryDirectory() as cwd:
        for name, text in case["before"].items():
            with open(os.path.join(cwd, name), "w") as f:
                f.write(text)
        if case["setup"]:
            subprocess.run(["bash", "-c", case["setup"]], cwd=cwd, check=True)
        before = files_of(cwd)
        status, out, err = execute(binaries[case["program"]], case, cwd)
        after = files_of(cwd)
    if status != case["status"]:
        failures.append(f"exit status {status}, expected {case['status']}")
    if not matches(case["stdout"], out):
        failures.append(f"standard output was {out!r}")
    if not matches(case["stderr"], err):
        failures.append(f"standard error was {err!r}")
    if case["untouched"] and after != before:
        changed = sorted(n for n in set(before) | set(after) if before.get(n) != after.get(n))
        failures.append(f"files changed: {changed}")
    for name, text in case["after"].items():
        got = after.get(name)
        if text is None and got is not None:
            failures.append(f"{name} exists")
        elif text is not None and got != text.encode():
            failures.append(f"{name} holds {got!r}, expected {text!r}")
    if case["like"]:
        program, args, stdin = case["like"]
        with tempfile.TemporaryDirectory() as ref:
            with open(os.path.join(ref, "PARAMETERS"), "w") as f:
                f.write(PARAMETERS)
            done = subprocess.run([binaries[program]] + args, cwd=ref, input=stdin.encode(),
                                  capture_output=True, timeout=60)
            reference = files_of(ref)
        for name in ("TRACE", "REDUCED", "CYCLE_LENGTHS"):
            if name not in reference:
                continue
            produced = after.get(name) if case["program"] == program else None
            produced_in_dir = after.get("out/" + name)
            if reference[name] not in (produced, produced_in_dir):
                failures.append(f"{name} differs from the run {program} {' '.join(args)} < network")
        if case["stdout"] is None and out is not None and out.encode() != done.stdout:
            failures.append("standard output differs from the reference run")
    return failures


def main():
    binaries = {"netreduce": os.path.abspath(sys.argv[1]), "netcycles": os.path.abspath(sys.argv[2])}
    return run_cases([(case["name"], lambda case=case: check(binaries, case)) for case in CASES])


if __name__ == "__main__":
    sys.exit(main())
