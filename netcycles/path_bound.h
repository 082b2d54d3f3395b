// An upper bound, for every point, on the number of points of a simple path
// that starts there. A simple path runs through the biconnected blocks of
// the network along a path of its block tree, and takes at most |B| - 1 new
// points of each block B after the point it enters by; crossing a block
// that is a cycle, from one cut point to another, it takes at most the
// longer way round. So the bound is 1 plus the heaviest path of the block
// tree from the point. On a tree it is the longest path itself; on a ring
// it is the whole ring; on a chain of k diamonds from its end, 2k + 3.
#ifndef NETCYCLES_PATH_BOUND_H
#define NETCYCLES_PATH_BOUND_H

#include <vector>

#include "netcycles/compact_adjacency.h"

// The bound for each of the n points of `graph`.
std::vector<int> longest_path_bounds(const compact_adjacency& graph, int n);

#endif
