"""Renders the example run with tools/plot-cycles and checks the picture a
reader gets: its size, two titled and labelled panels, and bars of the right
colour in each panel; then runs that must fail, and a run without cycles.

Run by run_plot_test.sh with the tool's own interpreter.
Usage: plot_test.py SOURCE_DIR BUILD_DIR
"""
import importlib.machinery
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import types

import numpy
from matplotlib import image

source, build = (os.path.abspath(a) for a in sys.argv[1:3])
tool_path = os.path.join(source, "tools", "plot-cycles")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL " + message)


def load_tool():
    # The tool has no .py suffix, so it is loaded by hand.
    loader = importlib.machinery.SourceFileLoader("plot_cycles", tool_path)
    module = types.ModuleType("plot_cycles")
    module.__file__ = tool_path
    loader.exec_module(module)
    return module


def plot(*args):
    return subprocess.run([tool_path, *args], capture_output=True, text=True)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", head[16:24])


def colour_pixels(pixels, colour):
    rgb = numpy.array([int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5)])
    return int((numpy.abs(pixels[:, :, :3] - rgb).max(axis=2) < 0.02).sum())


tool = load_tool()
work = tempfile.mkdtemp()
try:
    # The example, as examples/run-example.sh makes it.
    run = os.path.join(work, "run")
    done = subprocess.run(["bash", os.path.join(source, "examples", "run-example.sh"), build, run],
                          capture_output=True, text=True)
    check(done.returncode == 0, f"run-example.sh ended with {done.returncode}: {done.stderr}")
    cycles = os.path.join(run, "cycles")
    picture = os.path.join(cycles, "cycles.png")
    check(re.search(r"^plot: .*/cycles\.png$", done.stdout, re.M),
          f"run-example.sh did not report its picture:\n{done.stdout}")
    check(os.path.isfile(picture), "run-example.sh wrote no cycles.png")

    if os.path.isfile(picture):
        width, height = png_size(picture)
        check((width, height) == (tool.WIDTH_IN * tool.DPI, tool.HEIGHT_IN * tool.DPI),
              f"picture is {width}x{height}")
        check(20_000 < os.path.getsize(picture) < 1_000_000,
              f"picture of {os.path.getsize(picture)} bytes")
        pixels = image.imread(picture)
        left, right = pixels[:, : width // 2], pixels[:, width // 2:]
        half = width // 2 * height
        # Bars of each panel in its own colour, each well visible, none astray.
        check(colour_pixels(left, tool.SIZE_COLOUR) > half // 50, "size panel holds no bars")
        check(colour_pixels(right, tool.LENGTH_COLOUR) > half // 50, "length panel holds no bars")
        check(colour_pixels(left, tool.LENGTH_COLOUR) == 0 and
              colour_pixels(right, tool.SIZE_COLOUR) == 0, "bars in the wrong panel")

    # What the panels say and hold.
    sizes, lengths = tool.read_run(cycles)
    figure = tool.make_figure(sizes, lengths, "title")
    check("title" in [t.get_text() for t in figure.texts], "the picture has no title")
    check(len(figure.axes) == 2, f"{len(figure.axes)} panels")
    for axes in figure.axes:
        check(axes.get_title() and axes.get_xlabel() and axes.get_ylabel(),
              f"panel \"{axes.get_title()}\" lacks a title or an axis label")
    with open(os.path.join(cycles, "CYCLE_LENGTHS")) as f:
        cycle_count = len(f.read().splitlines())
    size_axes, length_axes = figure.axes
    check(sum(p.get_height() for p in size_axes.patches) == cycle_count,
          "the size panel does not count every cycle")
    check(sum(p.get_height() for p in length_axes.patches) == cycle_count,
          "the length panel does not count every cycle")

    # Runs that cannot be plotted: status, message, and no picture.
    def copy_run(name, edit):
        target = os.path.join(work, name)
        shutil.copytree(cycles, target)
        os.remove(os.path.join(target, "cycles.png"))
        edit(target)
        return target

    def write(path, text):
        with open(path, "w") as f:
            f.write(text)

    cases = [
        ("no-lengths", lambda d: os.remove(os.path.join(d, "CYCLE_LENGTHS")), [],
         1, r"cannot read .*CYCLE_LENGTHS: No such file"),
        ("unfinished", lambda d: write(os.path.join(d, "stdout"), "BEGIN cycle from {1}\n"), [],
         1, r"has no line \"Cycle length distribution;\""),
        ("other-run", lambda d: write(os.path.join(d, "CYCLE_LENGTHS"), "1\n2\n"), [],
         1, rf"counts {cycle_count} cycles but .* holds 2 lengths"),
        ("not-a-length", lambda d: write(os.path.join(d, "CYCLE_LENGTHS"), "1\nx\n"), [],
         1, r"CYCLE_LENGTHS line 2: \"x\" is not a physical length"),
        ("unwritable", lambda d: None, ["-o", os.path.join(work, "missing-dir", "p.png")],
         1, r"cannot write .*p\.png: No such file"),
        ("bad-bins", lambda d: None, ["--bins", "0"], 2, r"--bins must be at least 1"),
    ]
    for name, edit, options, status, message in cases:
        target = copy_run(name, edit)
        done = plot(target, *options)
        check(done.returncode == status, f"{name}: status {done.returncode}, expected {status}")
        check(re.search(message, done.stderr), f"{name}: message was {done.stderr!r}")
        check(not os.path.exists(os.path.join(target, "cycles.png")), f"{name}: wrote a picture")

    # A run without cycles still gives a picture, with empty panels; the
    # standard output may be saved under another name.
    tree = os.path.join(work, "tree")
    os.mkdir(tree)
    with open(os.path.join(source, "examples", "tree", "network.txt")) as net, \
            open(os.path.join(tree, "netcycles.out"), "w") as out:
        subprocess.run([os.path.join(build, "netcycles", "netcycles")], stdin=net, stdout=out,
                       stderr=subprocess.DEVNULL, cwd=tree, check=True)
    done = plot(tree, "--stdout", os.path.join(tree, "netcycles.out"), "-o", os.path.join(tree, "t.png"))
    check(done.returncode == 0, f"tree: status {done.returncode}: {done.stderr}")
    if done.returncode == 0:
        pixels = image.imread(os.path.join(tree, "t.png"))
        check(colour_pixels(pixels, tool.SIZE_COLOUR) + colour_pixels(pixels, tool.LENGTH_COLOUR) == 0,
              "tree: bars in a picture of no cycles")
finally:
    shutil.rmtree(work)

print(f"{len(failures)} failed" if failures else "the example's picture and the failing runs are as expected")
sys.exit(1 if failures else 0)
