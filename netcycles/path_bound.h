// An upper bound, for every point, on the number of points of a simple path
// that starts there. A simple path runs through the biconnected blocks of
// the network along a path of its block tree, and takes at most |B| points
// of its first block B and |B| - 1 new ones of each later block. So the
// bound is 1 plus the heaviest path of the block tree from the point, a
// block weighing |B| - 1. On a tree it is the longest path itself; on a
// ring it is the whole ring.
#ifndef NETCYCLES_PATH_BOUND_H
#define NETCYCLES_PATH_BOUND_H

#include <algorithm>
#include <cstddef>
#include <vector>

#include "netcycles/cycle_index.h"

namespace path_bound_detail {

// The biconnected blocks (two or more points each) as lists of points.
inline std::vector<std::vector<int>> blocks_of(const compact_adjacency& graph, int n) {
  std::vector<std::vector<int>> blocks;
  std::vector<int> order(static_cast<std::size_t>(n), 0);  // discovery time, 0 unseen
  std::vector<int> low(static_cast<std::size_t>(n), 0);
  std::vector<int> points;  // seen, not yet in a block
  struct frame {
    int v;
    int parent;
    const int* next;
  };
  std::vector<frame> stack;
  int time = 0;
  for (int root = 0; root < n; ++root) {
    if (order[static_cast<std::size_t>(root)] != 0) continue;
    order[static_cast<std::size_t>(root)] = low[static_cast<std::size_t>(root)] = ++time;
    points.push_back(root);
    stack.push_back({root, -1, graph.begin(root)});
    while (!stack.empty()) {
      frame& top = stack.back();
      const std::size_t v = static_cast<std::size_t>(top.v);
      if (top.next != graph.end(top.v)) {
        const int w = *top.next++;
        const std::size_t wi = static_cast<std::size_t>(w);
        if (w == top.v || w == top.parent) continue;
        if (order[wi] == 0) {
          order[wi] = low[wi] = ++time;
          points.push_back(w);
          stack.push_back({w, top.v, graph.begin(w)});
        } else {
          low[v] = std::min(low[v], order[wi]);
        }
        continue;
      }
      const int child = top.v;
      stack.pop_back();
      if (stack.empty()) break;
      const std::size_t parent = static_cast<std::size_t>(stack.back().v);
      low[parent] = std::min(low[parent], low[static_cast<std::size_t>(child)]);
      if (low[static_cast<std::size_t>(child)] >= order[parent]) {
        std::vector<int> block(1, stack.back().v);
        int u;
        do {
          u = points.back();
          points.pop_back();
          block.push_back(u);
        } while (u != child);
        blocks.push_back(std::move(block));
      }
    }
    points.clear();
  }
  return blocks;
}

}  // namespace path_bound_detail

inline std::vector<int> longest_path_bounds(const compact_adjacency& graph, int n) {
  const std::vector<std::vector<int>> blocks = path_bound_detail::blocks_of(graph, n);
  // The block tree: nodes 0..n-1 are points (weight 0), n + b is block b.
  const std::size_t nodes = static_cast<std::size_t>(n) + blocks.size();
  std::vector<int> weight(nodes, 0);
  std::vector<std::vector<int>> next(nodes);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const int node = n + static_cast<int>(b);
    weight[static_cast<std::size_t>(node)] = static_cast<int>(blocks[b].size()) - 1;
    for (int v : blocks[b]) {
      next[static_cast<std::size_t>(node)].push_back(v);
      next[static_cast<std::size_t>(v)].push_back(node);
    }
  }
  // Heaviest path from every node, by one pass down and one pass up.
  std::vector<int> parent(nodes, -1), order;
  std::vector<char> seen(nodes, 0);
  order.reserve(nodes);
  for (std::size_t root = 0; root < nodes; ++root) {
    if (seen[root]) continue;
    seen[root] = 1;
    const std::size_t first = order.size();
    order.push_back(static_cast<int>(root));
    for (std::size_t k = first; k < order.size(); ++k)
      for (int y : next[static_cast<std::size_t>(order[k])])
        if (!seen[static_cast<std::size_t>(y)]) {
          seen[static_cast<std::size_t>(y)] = 1;
          parent[static_cast<std::size_t>(y)] = order[k];
          order.push_back(y);
        }
  }
  std::vector<int> down(nodes, 0);  // heaviest path from x into its subtree, x included
  for (std::size_t k = order.size(); k-- > 0;) {
    const std::size_t x = static_cast<std::size_t>(order[k]);
    int best = 0;
    for (int y : next[x])
      if (y != parent[x]) best = std::max(best, down[static_cast<std::size_t>(y)]);
    down[x] = weight[x] + best;
  }
  std::vector<int> up(nodes, 0);  // heaviest path from x's parent away from x
  for (int xi : order) {
    const std::size_t x = static_cast<std::size_t>(xi);
    int best = 0, second = 0;
    for (int y : next[x]) {
      if (y == parent[x]) continue;
      const int d = down[static_cast<std::size_t>(y)];
      if (d > best) {
        second = best;
        best = d;
      } else if (d > second) {
        second = d;
      }
    }
    const int above = parent[x] < 0 ? 0 : up[x];
    for (int y : next[x]) {
      if (y == parent[x]) continue;
      const int sibling = down[static_cast<std::size_t>(y)] == best ? second : best;
      up[static_cast<std::size_t>(y)] = weight[x] + std::max(above, sibling);
    }
  }
  std::vector<int> bound(static_cast<std::size_t>(n), 1);
  for (int v = 0; v < n; ++v) {
    const std::size_t x = static_cast<std::size_t>(v);
    int best = parent[x] < 0 ? 0 : up[x];
    for (int y : next[x])
      if (y != parent[x]) best = std::max(best, down[static_cast<std::size_t>(y)]);
    bound[x] = 1 + best;
  }
  return bound;
}

#endif
