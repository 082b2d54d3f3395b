#!/usr/bin/env python3
"""Replays the terminal sessions that the documentation shows and compares
what the programs print now with what the documentation says they print.

README.md: every ```console block; a line "$ CMD" is a command, the lines
after it, up to the next command or the end of the block, its output.
Manual pages: the same, in the rendered EXAMPLES section.

Each document runs in a fresh directory that holds a copy of examples/,
tools/ and python/, with the built programs and that copy of tools/ first on PATH; one
shell runs all of its commands in turn, so "cd" carries over from block to
block.

Usage: check_sessions.py SOURCE_DIR BIN_DIR... -- DOCUMENT...
"""
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile


def readme_sessions(path):
    """(command, expected output lines) in document order."""
    steps, block = [], None
    for line in open(path, encoding="utf-8").read().splitlines():
        if block is None:
            if line.strip() == "```console":
                block = []
            continue
        if line.strip() == "```":
            steps += parse_block(block)
            block = None
        else:
            block.append(line)
    return steps


def man_sessions(path):
    env = dict(os.environ, MANWIDTH="200", LC_ALL="C")
    rendered = subprocess.run(["man", "-l", path], env=env, capture_output=True, text=True,
                              check=True).stdout
    # Drop the overstrike that marks bold and underlined text.
    rendered = re.sub(r".\x08", "", rendered)
    lines = rendered.splitlines()
    start = lines.index("EXAMPLES") + 1
    end = next(i for i in range(start, len(lines)) if re.match(r"^[A-Z]", lines[i]))
    steps, block, indent = [], [], None
    for line in lines[start:end] + ["."]:
        if line.lstrip().startswith("$ ") and indent is None:
            indent = len(line) - len(line.lstrip())
        if indent is not None and line.strip() and len(line) - len(line.lstrip()) < indent:
            steps += parse_block([l[indent:] for l in block])
            block, indent = [], None
        if indent is not None:
            block.append(line)
    return steps


def parse_block(lines):
    steps = []
    for line in lines:
        if line.startswith("$ "):
            steps.append((line[2:], []))
        elif steps:
            steps[-1][1].append(line)
        elif line.strip():
            raise SystemExit(f"output before the first command: {line!r}")
    for _, output in steps:
        while output and not output[-1].strip():
            output.pop()
    return steps


def replay(steps, source, bins, workdir):
    for name in ("examples", "tools", "python"):
        shutil.copytree(os.path.join(source, name), os.path.join(workdir, name))
    outputs = os.path.join(workdir, ".outputs")
    os.mkdir(outputs)
    script = ["cd " + shlex.quote(workdir)]
    for i, (command, _) in enumerate(steps):
        out = shlex.quote(os.path.join(outputs, str(i)))
        script.append(f"{{ {command}\n}} >{out} 2>&1 </dev/null")
    # The tools by name too, as an installed copy has them.
    path = bins + [os.path.join(workdir, "tools"), os.environ["PATH"]]
    env = dict(os.environ, LC_ALL="C", PATH=os.pathsep.join(path))
    subprocess.run(["bash", "-c", "\n".join(script)], env=env, check=False)
    results = []
    for i in range(len(steps)):
        with open(os.path.join(outputs, str(i)), encoding="utf-8", errors="replace") as f:
            results.append(f.read().splitlines())
    return results


def same(expected, actual, loose):
    def norm(lines):
        lines = [" ".join(l.split()) if loose else l.rstrip() for l in lines]
        while lines and not lines[-1]:
            lines.pop()
        return lines
    return norm(expected) == norm(actual)


def main(argv):
    split = argv.index("--")
    source, bins, documents = argv[0], [os.path.abspath(b) for b in argv[1:split]], argv[split + 1:]
    failures = 0
    for document in documents:
        failed_before = failures
        is_man = document.endswith(".1")
        steps = man_sessions(document) if is_man else readme_sessions(document)
        if not steps:
            print(f"FAIL {document}: no session found")
            failures += 1
            continue
        with tempfile.TemporaryDirectory() as workdir:
            results = replay(steps, source, bins, workdir)
        for (command, expected), actual in zip(steps, results):
            # Rendered manual pages turn tabs into blanks.
            if same(expected, actual, loose=is_man):
                continue
            failures += 1
            print(f"FAIL {os.path.basename(document)}: $ {command}")
            for line in difflib.unified_diff(expected, actual, "documented", "printed now",
                                             lineterm="", n=2):
                print("    " + line)
        print(f"{'ok  ' if failures == failed_before else 'FAIL'} {os.path.basename(document)}: "
              f"{len(steps)} commands replayed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
