#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses what was installed, the way
# a user would: the programs from PREFIX/bin, the pages through man's search
# path. The installed programs must behave exactly like the built ones.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(realpath "$1")
source=$(realpath "$2")
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }

for file in bin/netreduce bin/netcycles bin/plot-cycles bin/net-import; do
  [[ -x $prefix/$file ]] || fail "$file is not installed as an executable"
done
for page in netreduce netcycles plot-cycles net-import; do
  [[ -f $prefix/share/man/man1/$page.1 ]] || fail "share/man/man1/$page.1 is not installed"
  # Found by name under the prefix, as "man netreduce" finds it on MANPATH.
  LC_ALL=C MANWIDTH=80 man -M "$prefix/share/man" "$page" 2>/dev/null | grep -q "^NAME" ||
    fail "man -M PREFIX/share/man $page does not show the page"
done

# The installed programs, by their name on PATH, against the built ones.
mkdir -p "$work"/{installed,built}/{reduce,cycles}
for kind in installed built; do
  if [[ $kind == installed ]]; then path=$prefix/bin:$PATH
  else path=$build/netreduce:$build/netcycles:$PATH; fi
  cp "$source/examples/mini/PARAMETERS" "$work/$kind/cycles/"
  (
    export PATH=$path
    cd "$work/$kind/reduce" && netreduce <"$source/examples/mini/network.txt" >stdout &&
      cd ../cycles && netcycles <../reduce/REDUCED >stdout
  ) || fail "$kind programs ended with status $?"
done
for file in reduce/stdout reduce/TRACE reduce/REDUCED cycles/stdout cycles/TRACE cycles/CYCLE_LENGTHS; do
  [[ -s $work/installed/$file ]] || fail "installed run left no $file"
  cmp -s "$work/installed/$file" "$work/built/$file" || fail "installed and built runs differ in $file"
done
grep -qx 'length\[9\] = 2' "$work/installed/cycles/stdout" || fail "installed netcycles found other cycles"
# The installed import tool reads a file the way the source's does.
printf '1 2 {}\n2 3 {}\n' >"$work/edges.txt"
[[ $(PATH=$prefix/bin:$PATH net-import "$work/edges.txt") == $'1 2\n2 3\n#' ]] ||
  fail "installed net-import wrote another network"

# The installed Python package runs the installed netcycles.
package=$prefix/lib/python3/dist-packages
[[ -f $package/netcycles/__init__.py ]] || fail "lib/python3/dist-packages/netcycles is not installed"
ring=$(cd "$work" && PATH=$prefix/bin:$PATH PYTHONPATH=$package python3 -c '
import netcycles
assert netcycles.__file__.startswith("'"$package"'/"), netcycles.__file__
print(netcycles.run([(1, 2), (2, 3), (3, 1), (3, 4)]).cycles[0].ring)' 2>&1)
[[ $ring == "(1, 2, 3)" ]] || fail "the installed Python package gave: $ring"

((failures == 0)) && echo "installed into $prefix and ran netreduce and netcycles from there"
exit $((failures > 0))
