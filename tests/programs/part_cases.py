#!/usr/bin/env python3
"""netcycles --part and --merge: what a part run writes, and every way a set
of parts can be wrong, as a table: how the parts are spoilt, the merge's
exit status and message. A refused merge must leave the files of an
earlier run as they were.

Usage: part_cases.py NETCYCLES
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from case_report import run_cases

# A square with a diagonal beside a pentagon with a tail: cycles from
# several start points, tasks for every part.
NETWORK = "a b\nb c\nc d\nd a\nb d\nd e\ne f\nf g\ng h\nh d\nh i\n#\n"
OTHER_NETWORK = NETWORK.replace("h i", "h j")
PARAMETERS = "N = 1\nv_a = 1\nv_b = 1\nl_a = 1\nl_b = 1\nl_bound = 1\nl_linker = 1\n"
EARLIER = {"TRACE": "earlier TRACE\n", "CYCLE_LENGTHS": "1\n2\n3\n"}
PART = "netcycles-part-{}-of-{}"


def run(binary, args, cwd):
    return subprocess.run([binary] + args, cwd=cwd, capture_output=True, text=True)


def make_parts(binary, cwd, folder, parts, network="net.txt", options=()):
    os.makedirs(os.path.join(cwd, folder), exist_ok=True)
    for i in range(1, parts + 1):
        done = run(binary, ["--part", f"{i}/{parts}", "-C", folder, *options, network], cwd)
        assert done.returncode == 0, done.stderr


def spoil(path, at, data):
    with open(path, "r+b") as f:
        f.seek(at)
        f.write(data)


def truncate(path, drop):
    size = os.path.getsize(path)
    with open(path, "r+b") as f:
        f.truncate(size - drop)


def first_cuts_at(binary):
    """Where the first record's count of cut paths begins: after the magic,
    the format, the version's size and text, seven header words, one of
    them of 64 bits, and the record's task number."""
    version = run(binary, ["--version"], None).stdout.split()[1]
    return 8 + 4 + 4 + len(version) + 4 * 6 + 8 + 8


def part(i, n=3, folder="parts"):
    return os.path.join(folder, PART.format(i, n))


# name, how the parts are made or spoilt (a function of the binary and the
# case directory, which holds net.txt, other.txt and the whole parts/ of 3),
# merge arguments, status, message (exact text or regex).
MERGE_CASES = [
    ("missing-part", lambda b, d: os.remove(os.path.join(d, part(2))), ["--merge", "parts"], 1,
     "netcycles: part 2 of 3 is missing (netcycles-part-2-of-3)\n"),
    ("two-parts-missing", lambda b, d: [os.remove(os.path.join(d, part(i))) for i in (1, 3)],
     ["--merge", "parts"], 1,
     "netcycles: part 1 of 3 is missing (netcycles-part-1-of-3); 2 of the 3 parts are\n"),
    ("part-given-twice", None, ["--merge", "parts", "--merge", part(1)], 1,
     f"netcycles: part 1 of 3 is given twice: {part(1)} and {part(1)}\n"),
    ("copy-of-a-part-elsewhere",
     lambda b, d: shutil.copytree(os.path.join(d, "parts"), os.path.join(d, "copy")),
     ["--merge", "parts", "--merge", part(2, folder="copy")], 1,
     f"netcycles: part 2 of 3 is given twice: {part(2)} and {part(2, folder='copy')}\n"),
    ("parts-of-another-network",
     lambda b, d: (shutil.rmtree(os.path.join(d, "parts")), make_parts(b, d, "parts", 3, "other.txt")),
     ["--merge", "parts"], 1,
     f"netcycles: {part(1)} was made from another network than net.txt (other names or links)\n"),
    ("a-part-of-another-network",
     lambda b, d: (make_parts(b, d, "other", 3, "other.txt"),
                   shutil.copy(os.path.join(d, part(3, folder="other")), os.path.join(d, part(3)))),
     ["--merge", "parts"], 1,
     f"netcycles: {part(3)} and {part(1)} are parts of different networks\n"),
    ("a-part-of-another-n",
     lambda b, d: (make_parts(b, d, "two", 2),
                   os.remove(os.path.join(d, part(2))),
                   shutil.copy(os.path.join(d, part(2, 2, "two")), os.path.join(d, "parts"))),
     ["--merge", "parts"], 1,
     f"netcycles: {part(2, 2)} is part 2 of 2, but {part(1)} is part 1 of 3\n"),
    ("parts-of-another-max-length",
     lambda b, d: (shutil.rmtree(os.path.join(d, "parts")),
                   make_parts(b, d, "parts", 3, options=["--max-length", "4"])),
     ["--merge", "parts", "--max-length", "5"], 1,
     f"netcycles: {part(1)} was searched with --max-length 4; this merge runs with --max-length 5\n"),
    ("parts-bounded-merge-not", lambda b, d: (shutil.rmtree(os.path.join(d, "parts")),
                                             make_parts(b, d, "parts", 3, options=["--max-length", "4"])),
     ["--merge", "parts"], 1,
     f"netcycles: {part(1)} was searched with --max-length 4; this merge runs without --max-length\n"),
    ("truncated-part", lambda b, d: truncate(os.path.join(d, part(2)), 9), ["--merge", "parts"], 1,
     f"netcycles: {part(2)} is truncated: it ends before its trailer\n"),
    ("part-without-its-trailer", lambda b, d: truncate(os.path.join(d, part(3)), 32),
     ["--merge", "parts"], 1, f"netcycles: {part(3)} is truncated: it ends before its trailer\n"),
    # A count of cut paths changed, which only the checksum can tell.
    ("damaged-byte", lambda b, d: spoil(os.path.join(d, part(1)), first_cuts_at(b) + 5, b"\x01"),
     ["--merge", "parts"], 1, f"netcycles: {part(1)} is damaged: its checksum does not match\n"),
    ("bytes-after-the-end",
     lambda b, d: open(os.path.join(d, part(1)), "ab").write(b"\0"), ["--merge", "parts"], 1,
     f"netcycles: {part(1)} has bytes after its end\n"),
    ("other-format-version", lambda b, d: spoil(os.path.join(d, part(2)), 8, b"\x02"),
     ["--merge", "parts"], 1,
     f"netcycles: {part(2)} is in part format 2; this netcycles reads format 1\n"),
    ("not-a-part-file", None, ["--merge", "net.txt"], 1,
     "netcycles: net.txt is not a part file of netcycles\n"),
    ("directory-without-parts", lambda b, d: os.mkdir(os.path.join(d, "none")),
     ["--merge", "none"], 1, "netcycles: no part file (netcycles-part-I-of-N) in none\n"),
    ("no-such-path", None, ["--merge", "nowhere"], 2,
     "netcycles: cannot open nowhere: No such file or directory\n"),
]


def usage(what):
    return f"netcycles: {what}\nTry 'netcycles --help' for more information.\n"


def share_error(text):
    return usage("option '--part' needs I/N, whole numbers with 1 <= I <= N <= 1000, "
                 f"not '{text}'")


# Part runs refused: status 2, no file made or touched.
USAGE_CASES = [
    (["--part", "0/3"], share_error("0/3")),
    (["--part", "4/3"], share_error("4/3")),
    (["--part", "3"], share_error("3")),
    (["--part", "1/1001"], share_error("1/1001")),
    (["--part", "1/-3"], share_error("1/-3")),
    (["--part", "1/3", "--merge", "parts"], usage("options '--part' and '--merge' do not go together")),
    (["--part", "1/3", "--cycles", "c.csv"],
     usage("option '--cycles' is for the merge: a part run writes only its part file")),
]


def files_of(directory):
    found = {}
    for root, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(root, name)
            found[os.path.relpath(path, directory)] = open(path, "rb").read()
    return found


def fixture(binary, d):
    for name, text in (("net.txt", NETWORK), ("other.txt", OTHER_NETWORK), ("PARAMETERS", PARAMETERS)):
        with open(os.path.join(d, name), "w") as f:
            f.write(text)
    os.mkdir(os.path.join(d, "out"))
    for name, text in EARLIER.items():
        with open(os.path.join(d, "out", name), "w") as f:
            f.write(text)
    make_parts(binary, d, "parts", 3)


def matches(expected, actual):
    return expected.match(actual) is not None if hasattr(expected, "match") else expected == actual


def check_merge(binary, d, prepare, args, status, message):
    if prepare is not None:
        prepare(binary, d)
    before = files_of(os.path.join(d, "out"))
    done = run(binary, ["-C", "out", *args, "net.txt"], d)
    failures = []
    if done.returncode != status:
        failures.append(f"status {done.returncode}, not {status}")
    if not matches(message, done.stderr):
        failures.append(f"standard error {done.stderr!r}, not {message!r}")
    if done.stdout:
        failures.append(f"standard output {done.stdout!r}")
    if files_of(os.path.join(d, "out")) != before:
        failures.append("the files of the earlier run were touched")
    return failures


def check_usage(binary, d, args, message):
    before = files_of(d)
    done = run(binary, [*args, "net.txt"], d)
    failures = []
    if done.returncode != 2 or done.stderr != message or done.stdout:
        failures.append(f"status {done.returncode}, stdout {done.stdout!r}, stderr {done.stderr!r}")
    if files_of(d) != before:
        failures.append("files were made or touched")
    return failures


def check_part_run(binary, d):
    """A part run writes its part file and one line on standard error, and
    nothing else: not the files of an earlier run, not standard output."""
    before = files_of(os.path.join(d, "out"))
    done = run(binary, ["--part", "2/3", "-C", "out", "--threads", "2", "net.txt"], d)
    failures = []
    after = files_of(os.path.join(d, "out"))
    made = after.pop(PART.format(2, 3), None)
    if done.returncode != 0 or done.stdout:
        failures.append(f"status {done.returncode}, stdout {done.stdout!r}")
    if not re.fullmatch(r"netcycles: part 2 of 3: \d+ of the run's \d+ tasks searched, written to "
                        r"out/netcycles-part-2-of-3\n", done.stderr):
        failures.append(f"standard error {done.stderr!r}")
    if made is None or made != open(os.path.join(d, part(2)), "rb").read():
        failures.append("the part file is missing or differs from the one made on one thread")
    if after != before:
        failures.append(f"other files made or touched: {sorted(after)}")
    return failures


def check_merge_equals_run(binary, d):
    """The merge of 3 parts, on 2 threads, is the run on one: standard
    output and every file, the table and the summary among them."""
    outputs = ["--cycles", "cycles.csv", "--summary", "summary.json"]
    results = []
    for folder, args in (("alone", []), ("merged", ["--merge", "../parts", "--threads", "2"])):
        os.mkdir(os.path.join(d, folder))
        shutil.copy(os.path.join(d, "PARAMETERS"), os.path.join(d, folder))
        done = run(binary, [*args, *outputs, "../net.txt"], os.path.join(d, folder))
        results.append((done.returncode, done.stdout, done.stderr,
                        files_of(os.path.join(d, folder))))
    if results[0] != results[1]:
        return ["the merge differs from the run on one process"]
    return []


def in_fresh_directory(binary, check, *args):
    with tempfile.TemporaryDirectory() as d:
        fixture(binary, d)
        return check(binary, d, *args)


def main():
    binary = os.path.abspath(sys.argv[1])
    cases = [(f"merge/{name}", lambda c=(prepare, args, status, message):
              in_fresh_directory(binary, check_merge, *c))
             for name, prepare, args, status, message in MERGE_CASES]
    cases += [("part/" + " ".join(args), lambda args=args, message=message:
               in_fresh_directory(binary, check_usage, args, message))
              for args, message in USAGE_CASES]
    cases.append(("part/writes-only-its-part-file",
                  lambda: in_fresh_directory(binary, check_part_run)))
    cases.append(("merge/equals-the-run-on-one-process",
                  lambda: in_fresh_directory(binary, check_merge_equals_run)))
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
