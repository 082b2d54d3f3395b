"""Renders the example run with tools/plot-cycles and checks the picture a
reader gets: its size, three titled and labelled panels, marks of the right
colour in each panel, the parameters in the caption; then runs that must
fail, the runs whose picture must say what they leave out, the options, and
several runs overlaid.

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
        thirds = [pixels[:, i * width // 3:(i + 1) * width // 3] for i in range(3)]
        third = width // 3 * height
        colours = (tool.SIZE_COLOUR, tool.LENGTH_COLOUR, tool.SCATTER_COLOUR)
        # Marks of each panel in its own colour, each well visible, none astray.
        for i, name in enumerate(("size", "length", "length by size")):
            check(colour_pixels(thirds[i], colours[i]) > third // (50 if i < 2 else 500),
                  f"{name} panel holds no marks")
            check(all(colour_pixels(thirds[j], colours[i]) == 0 for j in range(3) if j != i),
                  f"marks of the {name} panel in another panel")

    # What the panels say and hold.
    run_data = tool.read_run(cycles)
    figure = tool.make_figure([run_data], "title")
    check("title" in [t.get_text() for t in figure.texts], "the picture has no title")
    caption = next((t.get_text() for t in figure.texts if "PARAMETERS" in t.get_text()), "")
    check("N = 40, v_a = 3, v_b = 2, l_a = 0.5, l_b = 0.75, l_bound = 1, l_linker = 1" in caption
          and "b-points 121 to 200" in caption, f"caption: {caption!r}")
    check(len(figure.axes) == 3, f"{len(figure.axes)} panels")
    for axes in figure.axes:
        check(axes.get_title() and axes.get_xlabel() and axes.get_ylabel(),
              f"panel \"{axes.get_title()}\" lacks a title or an axis label")
    with open(os.path.join(cycles, "CYCLE_LENGTHS")) as f:
        cycle_count = len(f.read().splitlines())
    size_axes, length_axes, by_size_axes = figure.axes
    check(sum(p.get_height() for p in size_axes.patches) == cycle_count,
          "the size panel does not count every cycle")
    check(sum(p.get_height() for p in length_axes.patches) == cycle_count,
          "the length panel does not count every cycle")
    check(len(by_size_axes.collections[0].get_offsets()) == cycle_count,
          "the length-by-size panel does not show every cycle")
    # The stated bin width is the bars' width, and the bars hold every length.
    width_note = [t.get_text() for t in length_axes.texts if "bin width" in t.get_text()]
    widths = {round(p.get_width(), 9) for p in length_axes.patches}
    check(width_note and widths == {float(width_note[0].split("bin width ")[1])},
          f"bin width stated as {width_note}, bars {widths}")
    edges, _ = tool.bin_edges(run_data.lengths)
    check(len(edges) <= tool.MAX_BINS + 1 and edges[0] < min(run_data.lengths) and
          max(run_data.lengths) < edges[-1], f"{len(edges) - 1} bins that miss lengths")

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
    # Runs that leave something out: the picture and standard error say what.
    netcycles = os.path.join(build, "netcycles", "netcycles")
    mini_parameters = os.path.join(source, "examples", "mini", "PARAMETERS")

    def netcycles_run(name, network, parameters=True):
        target = os.path.join(work, name)
        os.mkdir(target)
        if parameters:
            shutil.copy(mini_parameters, target)
        with open(os.path.join(target, "stdout"), "w") as out:
            subprocess.run([netcycles], input=network, text=True, stdout=out,
                           stderr=subprocess.DEVNULL, cwd=target, check=True)
        return target

    def texts(axes):
        return " ".join(t.get_text() for t in axes.texts)

    def partial(d):
        path = os.path.join(d, "stdout")
        with open(path) as f:
            text = f.read()
        write(path, text.replace("Cycle length distribution;",
                                 "Cycle length distribution (partial: interrupted after 4 of 11 "
                                 "start points);"))

    def foreign_trace(d):
        write(os.path.join(d, "TRACE"), "edge (a, b)\n")

    def tail_only(d):
        # The distribution alone saved, as "netcycles | tail" keeps it.
        path = os.path.join(d, "stdout")
        with open(path) as f:
            text = f.read()
        write(path, text[text.index("Cycle length distribution;"):])

    def caption(f):
        return next(t.get_text() for t in f.texts if "physical length = " in t.get_text())

    ring = "".join(f"{i} {i % 1001 + 1}\n" for i in range(1, 1002))
    mini = open(os.path.join(source, "examples", "mini", "network.txt")).read()
    edge_cases = [
        # name, network, PARAMETERS?, edit, options, note, check of the panels
        ("one-cycle", "11 1\n1 6\n6 11\n#\n", True, None, [], None,
         lambda f: list(f.axes[1].get_xticks()) == [5.25] and "1 cycle, of 3 points" in texts(f.axes[0])),
        ("no-parameters", mini, False, None, [],
         "every physical length is 0: the run read no PARAMETERS",
         lambda f: not f.axes[1].patches and "the run read no PARAMETERS" in texts(f.axes[1])
         and not f.axes[2].collections),
        ("ring-limit", ring, True, None, [], "cycles longer than 1000 points were not counted",
         lambda f: "no chordless cycles of up to 1000 points" in texts(f.axes[0])),
        ("ring-limit-and-triangle", ring + "1 x\nx 2\n", True, None, [],
         "cycles longer than 1000 points were not counted",
         lambda f: sum(p.get_height() for p in f.axes[0].patches) == 1),
        ("interrupted", mini, True, partial, [],
         "interrupted after 4 of 11 start points: the counts are partial",
         lambda f: "found before the interruption" in texts(f.axes[0])),
        ("bounded", mini, True, None, ["--max-length", "9"],
         "cycles of more than 9 points were not counted", lambda f: f.axes[0].patches),
        ("parameters-from-trace", mini, True, tail_only, [], None,
         lambda f: "N = 5, v_a = 1" in caption(f)),
        ("parameters-unknown", mini, True, lambda d: (tail_only(d), foreign_trace(d)), [], None,
         lambda f: "parameters not known" in caption(f)),
        ("foreign-trace", mini, True, foreign_trace, [], None,
         lambda f: "not this run's" in texts(f.axes[2]) and f.axes[1].patches),
    ]
    for name, network, parameters, edit, options, note, panels in edge_cases:
        target = netcycles_run(name, network, parameters)
        if edit:
            edit(target)
        done = plot(target, *options)
        said = done.stderr.splitlines()
        check(done.returncode == 0 and (said == [] if note is None else
                                        len(said) == 1 and said[0].startswith(f"plot-cycles: {note}")),
              f"{name}: status {done.returncode}, {done.stderr!r}")
        run_data = tool.read_run(target)
        max_length = int(options[1]) if options else None
        figure = tool.make_figure([run_data], "title", max_length=max_length)
        title = figure.texts[0].get_text()
        check((note or "") in title, f"{name}: title {title!r}")
        check(title.startswith("PARTIAL RESULT") == (name == "interrupted"), f"{name}: {title!r}")
        check(panels(figure), f"{name}: the panels are not as expected")

    # The options: a log scale, the resolution, labelled runs drawn over one
    # another (before and after netreduce) into one picture.
    mini_run = netcycles_run("mini", mini)
    figure = tool.make_figure([tool.read_run(mini_run)], "t", log=True, dpi=50)
    check([a.get_yscale() for a in figure.axes] == ["log", "log", "linear"], "--log scales")
    done = plot(mini_run, "--dpi", "50", "-o", os.path.join(work, "small.png"))
    check(done.returncode == 0 and png_size(os.path.join(work, "small.png")) ==
          (tool.WIDTH_IN * 50, tool.HEIGHT_IN * 50), f"--dpi 50: {done.stderr}")
    with_triangle = netcycles_run("with-triangle", "11 x\nx 1\n" + mini)
    overlay = os.path.join(work, "overlay.png")
    done = plot(mini_run, with_triangle, "--label", "mini", "--label", "with a triangle", "-o", overlay)
    check(done.returncode == 0 and os.path.isfile(overlay), f"overlay: {done.stderr}")
    runs = [tool.read_run(mini_run), tool.read_run(with_triangle)]
    runs[0].label, runs[1].label = "mini", "with a triangle"
    figure = tool.make_figure(runs, "t")
    legend = [t.get_text() for t in figure.axes[0].get_legend().get_texts()]
    check(legend == ["mini (3 cycles)", "with a triangle (4 cycles)"], f"legend {legend}")
    check([len(c.get_offsets()) for c in figure.axes[2].collections] == [3, 4],
          "overlay: not every run's cycles by size")
    check(all(p.get_facecolor()[3] == 0 for p in figure.axes[1].patches) and
          len({tuple(p.get_edgecolor()) for p in figure.axes[1].patches}) == 2,
          "overlay: the length histograms are not one outline per run")

    for options, message in [
        (["--dpi", "5"], r"--dpi must be between 10 and 1200"),
        ([mini_run], r"with several runs, -o must name the picture"),
        ([mini_run, "-o", overlay, "--stdout", "x"], r"--stdout names the standard output of one run"),
        (["--label", "a", "--label", "b"], r"2 --label for 1 runs"),
        (["--max-length", "2"], r"--max-length must be at least 3"),
    ]:
        done = plot(mini_run, *options)
        check(done.returncode == 2 and re.search(message, done.stderr),
              f"{options}: status {done.returncode}, {done.stderr!r}")
finally:
    shutil.rmtree(work)

print(f"{len(failures)} failed" if failures else "the example's picture and the failing runs are as expected")
sys.exit(1 if failures else 0)
