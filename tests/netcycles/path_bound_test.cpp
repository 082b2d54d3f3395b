// The bound on simple paths from each point against the longest path found
// by trying every path, on small networks.
#include "netcycles/path_bound.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

// Neighbours of v lie in targets from offsets[v] up to offsets[v + 1], so offsets has n + 1
// entries. With n = 3 and links {0,1}, {1,2} the offsets are 0, 1, 3, 4 and the targets 1, 0, 2,
// 1.
compact_adjacency adjacency_of(int n, const std::vector<std::pair<int, int>>& links) {
  std::vector<std::vector<int>> next(static_cast<std::size_t>(n));
  for (const auto& [a, b] : links) {
    next[a].push_back(b);
    next[b].push_back(a);
  }
  compact_adjacency graph;
  graph.offsets.assign(1, 0);
  for (auto& list : next) {
    std::sort(list.begin(), list.end());
    // unique drops equal neighbours only where they are adjacent, hence the sort before it. A
    // repeated link and a self-link, which is pushed twice into the same list, each end up as one
    // entry.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    graph.targets.insert(graph.targets.end(), list.begin(), list.end());
    graph.offsets.push_back(static_cast<int>(graph.targets.size()));
  }
  return graph;
}

// Counts points, not links, so a point with no free neighbour gives 1. The mark on v blocks a
// return to it, self-links included, and is cleared on the way out, which lets longest_paths share
// one on_path between start points.
int longest_from(const compact_adjacency& graph, int v, std::vector<char>& on_path) {
  on_path[v] = 1;
  int best = 0;
  for (const int* w = graph.begin(v); w != graph.end(v); ++w)
    if (!on_path[*w]) best = std::max(best, longest_from(graph, *w, on_path));
  on_path[v] = 0;
  return best + 1;
}

std::vector<int> longest_paths(const compact_adjacency& graph, int n) {
  std::vector<char> on_path(static_cast<std::size_t>(n), 0);
  std::vector<int> longest;
  for (int v = 0; v < n; ++v) longest.push_back(longest_from(graph, v, on_path));
  return longest;
}

TEST(PathBound, FixedNetworks) {
  struct example {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> links;
    std::vector<int> bound;
  };
  // The expected bounds equal the true longest paths. In the bow tie, point 0 gives 5 (0-1-2-3-4),
  // point 5 gives 4 (5-2-0-1), and point 2 gives 3, since a path from it cannot come back through
  // it to the other triangle.
  const std::vector<example> examples = {
      {"no links", 2, {}, {1, 1}},
      {"a path", 4, {{0, 1}, {1, 2}, {2, 3}}, {4, 3, 3, 4}},
      {"a star", 4, {{0, 1}, {0, 2}, {0, 3}}, {2, 3, 3, 3}},
      {"a ring", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}, {5, 5, 5, 5, 5}},
      // Two triangles joined at point 2, a tail 2-5 and a self-link.
      {"bow tie",
       6,
       {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 2}, {2, 5}, {5, 5}},
       {5, 5, 3, 5, 5, 4}},
  };
  for (const example& e : examples) {
    const compact_adjacency graph = adjacency_of(e.n, e.links);
    EXPECT_EQ(longest_path_bounds(graph, e.n), e.bound) << e.name;
  }
}

// Crossing a diamond takes two new points, not three: on a chain of k
// diamonds the longest path from an end has 2k + 2 points (it may go round
// the last one).
TEST(PathBound, ChainOfDiamondsIsBoundByItsCrossings) {
  const int k = 6;
  std::vector<std::pair<int, int>> links;
  for (int d = 0; d < k; ++d) {
    const int a = 3 * d, top = a + 1, bottom = a + 2, b = a + 3;
    links.insert(links.end(), {{a, top}, {top, b}, {a, bottom}, {bottom, b}});
  }
  const int n = 3 * k + 1;
  const compact_adjacency graph = adjacency_of(n, links);
  const std::vector<int> bound = longest_path_bounds(graph, n);
  const std::vector<int> longest = longest_paths(graph, n);
  EXPECT_EQ(longest[0], 2 * k + 2);
  // With k = 6 a path enters the last diamond with 11 points and gains 3 by going round it, which
  // makes 14. The limit of 15 leaves one point of slack; counting three new points per diamond
  // would give 19 and fail.
  EXPECT_LE(bound[0], 2 * k + 3);
  for (int v = 0; v < n; ++v) EXPECT_GE(bound[v], longest[v]) << v;
}

// Rings joined at points and by paths, with tails: blocks that are cycles
// with cut points at every distance.
TEST(PathBound, NeverBelowTheLongestPathOnChainsOfRings) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::pair<int, int>> links;
    int n = 1;
    for (int ring = 0; ring < 3; ++ring) {
      // Each ring shares just this point with what was built before and adds 2 to 5 new ones.
      // Three rings and two tail points make at most 18 points, few enough to try every path.
      const int at = static_cast<int>(rng() % static_cast<unsigned>(n));
      const int size = 3 + static_cast<int>(rng() % 4);
      int previous = at;
      for (int k = 1; k < size; ++k) {
        links.emplace_back(previous, n);
        previous = n++;
      }
      links.emplace_back(previous, at);
    }
    for (int tail = static_cast<int>(rng() % 3); tail > 0; --tail) {
      links.emplace_back(static_cast<int>(rng() % static_cast<unsigned>(n)), n);
      ++n;
    }
    const compact_adjacency graph = adjacency_of(n, links);
    const std::vector<int> bound = longest_path_bounds(graph, n);
    const std::vector<int> longest = longest_paths(graph, n);
    for (int v = 0; v < n; ++v) ASSERT_GE(bound[v], longest[v]) << round << " " << v;
  }
}

TEST(PathBound, NeverBelowTheLongestPathAndExactOnTrees) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(rng() % 11);
    std::vector<std::pair<int, int>> links;
    const bool tree = round % 3 == 0;
    // In a tree round every point links to an earlier one. Otherwise about a quarter skip this
    // link, so the network may fall into pieces.
    for (int v = 1; v < n; ++v)
      if (tree || rng() % 4 != 0)
        links.emplace_back(static_cast<int>(rng() % static_cast<unsigned>(v)), v);
    if (!tree)
      for (int k = static_cast<int>(rng() % 5); k > 0; --k)
        links.emplace_back(static_cast<int>(rng() % static_cast<unsigned>(n)),
                           static_cast<int>(rng() % static_cast<unsigned>(n)));
    const compact_adjacency graph = adjacency_of(n, links);
    const std::vector<int> bound = longest_path_bounds(graph, n);
    const std::vector<int> longest = longest_paths(graph, n);
    for (int v = 0; v < n; ++v) {
      ASSERT_GE(bound[v], longest[v]) << round;
      if (tree) {
        // Two points of a tree are joined by a single simple path, so here the bound has to be
        // exact.
        ASSERT_EQ(bound[v], longest[v]) << round;
      }
    }
  }
}

}  // namespace
