// Under a ring-size bound: how many links at least lead from a point back
// to the start point through points not yet processed. A branch whose path
// cannot get back within the bound closes no cycle, so it keeps no set.
#ifndef NETCYCLES_START_DISTANCE_H
#define NETCYCLES_START_DISTANCE_H

#include <cstddef>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/live_points.h"

class start_distance {
 public:
  start_distance(const compact_adjacency& graph, const live_points& live, int n)
      : graph(graph),
        live(live),
        distance(static_cast<std::size_t>(n), 0),
        stamp(static_cast<std::size_t>(n), 0) {
    queue.reserve(static_cast<std::size_t>(n));
  }

  // Breadth first from s over unprocessed points, as far as `radius` links.
  void measure_from(int s, int radius) {
    ++current;
    queue.clear();
    reach(s, 0);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const int v = queue[head];
      const int next = distance[v] + 1;
      if (next > radius) break;
      for (const int* u = graph.begin(v); u != graph.end(v); ++u)
        if (!live.processed(*u) && stamp[*u] != current) reach(*u, next);
    }
  }

  // The links from v to the start point, at least; beyond the radius
  // measured, more than any bound.
  int to_start(int v) const { return stamp[v] == current ? distance[v] : kFar; }

 private:
  static constexpr int kFar = 1 << 20;

  void reach(int v, int d) {
    stamp[v] = current;
    distance[v] = d;
    queue.push_back(v);
  }

  const compact_adjacency& graph;
  const live_points& live;
  std::vector<int> distance;
  std::vector<unsigned> stamp;  // distance[v] holds for this start when equal to current
  unsigned current = 0;
  std::vector<int> queue;
};

#endif
