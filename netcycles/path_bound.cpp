#include "netcycles/path_bound.h"

#include <algorithm>
#include <cstddef>

namespace {

// The biconnected blocks (two or more points each) as lists of points.
std::vector<std::vector<int>> blocks_of(const compact_adjacency& graph, int n) {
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
    if (order[root] != 0) continue;
    order[root] = low[root] = ++time;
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
      low[parent] = std::min(low[parent], low[child]);
      if (low[child] >= order[parent]) {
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

// New points a path takes in a block that it enters at one cut point and
// leaves at another: in a block that is a cycle, the longer way round
// between the two, at most the length less the shortest gap between cut
// points; in any other block all but the entry point.
int through_weight(const compact_adjacency& graph, const std::vector<int>& block,
                   const std::vector<int>& blocks_of_point, std::vector<int>& mark) {
  const int size = static_cast<int>(block.size());
  for (int v : block) mark[v] = 1;
  long long link_ends = 0;
  for (int v : block)
    for (const int* w = graph.begin(v); w != graph.end(v); ++w)
      if (*w != v && mark[*w]) ++link_ends;
  int weight = size - 1;
  if (size >= 3 && link_ends == 2ll * size) {
    // A cycle: walk it and note where its cut points lie.
    std::vector<int> cut_positions;
    int previous = -1;
    int v = block[0];
    for (int position = 0; position < size; ++position) {
      if (blocks_of_point[v] > 1) cut_positions.push_back(position);
      int next_point = -1;
      for (const int* w = graph.begin(v); w != graph.end(v); ++w)
        if (*w != v && *w != previous && mark[*w]) {
          next_point = *w;
          break;
        }
      previous = v;
      v = next_point;
    }
    if (cut_positions.size() >= 2) {
      int gap = size - cut_positions.back() + cut_positions.front();
      for (std::size_t k = 1; k < cut_positions.size(); ++k)
        gap = std::min(gap, cut_positions[k] - cut_positions[k - 1]);
      weight = size - gap;
    }
  }
  for (int v : block) mark[v] = 0;
  return weight;
}

}  // namespace

std::vector<int> longest_path_bounds(const compact_adjacency& graph, int n) {
  const std::vector<std::vector<int>> blocks = blocks_of(graph, n);
  // The block tree: nodes 0..n-1 are points (weight 0), n + b is block b.
  // A path ending in a block takes at most `end` new points of it; one
  // passing through it, entered at a cut point, at most `through`.
  const std::size_t nodes = static_cast<std::size_t>(n) + blocks.size();
  std::vector<int> end(nodes, 0), through(nodes, 0),
      blocks_of_point(static_cast<std::size_t>(n), 0);
  std::vector<std::vector<int>> next(nodes);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const int node = n + static_cast<int>(b);
    end[node] = static_cast<int>(blocks[b].size()) - 1;
    for (int v : blocks[b]) {
      next[node].push_back(v);
      next[v].push_back(node);
      ++blocks_of_point[v];
    }
  }
  std::vector<int> mark(static_cast<std::size_t>(n), 0);
  for (std::size_t b = 0; b < blocks.size(); ++b)
    through[static_cast<std::size_t>(n) + b] =
        through_weight(graph, blocks[b], blocks_of_point, mark);
  // Entered at a point that is no cut point, a block may give all but it.
  const auto weight_from = [&](std::size_t block, int entry) {
    return blocks_of_point[entry] > 1 ? through[block] : end[block];
  };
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
      for (int y : next[order[k]])
        if (!seen[y]) {
          seen[y] = 1;
          parent[y] = order[k];
          order.push_back(y);
        }
  }
  // Roots are points (they come first), so every block has a parent point.
  const auto is_block = [n](std::size_t x) { return x >= static_cast<std::size_t>(n); };
  std::vector<int> down(nodes, 0);  // heaviest path from x into its subtree
  for (std::size_t k = order.size(); k-- > 0;) {
    const std::size_t x = static_cast<std::size_t>(order[k]);
    int best = 0;
    for (int y : next[x])
      if (y != parent[x]) best = std::max(best, down[y]);
    down[x] = is_block(x) ? std::max(end[x], weight_from(x, parent[x]) + best) : best;
  }
  std::vector<int> up(nodes, 0);  // heaviest path from x's parent away from x
  for (int xi : order) {
    const std::size_t x = static_cast<std::size_t>(xi);
    int best = 0, second = 0;
    for (int y : next[x]) {
      if (y == parent[x]) continue;
      const int d = down[y];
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
      const int sibling = down[y] == best ? second : best;
      const int onward = std::max(above, sibling);
      up[y] = is_block(x) ? std::max(end[x], weight_from(x, y) + onward) : onward;
    }
  }
  std::vector<int> bound(static_cast<std::size_t>(n), 1);
  for (int v = 0; v < n; ++v) {
    const std::size_t x = static_cast<std::size_t>(v);
    int best = parent[x] < 0 ? 0 : up[x];
    for (int y : next[x])
      if (y != parent[x]) best = std::max(best, down[y]);
    bound[x] = 1 + best;
  }
  return bound;
}
