#!/usr/bin/env bash
# Runs plot_test.py with the interpreter that tools/plot-cycles names, and
# skips (77) only when that interpreter has no matplotlib.
# Usage: run_plot_test.sh SOURCE_DIR BUILD_DIR
set -u
interpreter=$(head -n 1 "$1/tools/plot-cycles" | sed 's/^#! *//')
if ! $interpreter -c 'import matplotlib' 2>/dev/null; then
  echo "SKIP: $interpreter has no matplotlib (on Debian: apt-get install python3-matplotlib)"
  exit 77
fi
exec $interpreter "$(dirname "$0")/plot_test.py" "$@"
