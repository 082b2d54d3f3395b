// The runs of points with two links each (the beads of a chain between two
// crosslinks), each laid out in both directions, so that the search can
// cross a run by reading one array instead of following link by link.
#ifndef NETCYCLES_TWO_LINK_RUNS_H
#define NETCYCLES_TWO_LINK_RUNS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/point_hash.h"

class two_link_runs {
 public:
  two_link_runs(const compact_adjacency& graph, int n)
      : forward_at(static_cast<std::size_t>(n), -1),
        backward_at(static_cast<std::size_t>(n), -1),
        forward_end(static_cast<std::size_t>(n), 0),
        backward_end(static_cast<std::size_t>(n), 0),
        ahead(static_cast<std::size_t>(n), -1) {
    std::vector<char> seen(static_cast<std::size_t>(n), 0);
    for (int v = 0; v < n; ++v)
      if (two_links(graph, v) && !seen[v]) lay_out_run_of(graph, v, seen);
    mixed_before.assign(laid_out.size() + 1, 0);
    for (std::size_t k = 0; k < laid_out.size(); ++k)
      mixed_before[k + 1] = mixed_before[k] + mix_point(laid_out[k]);
  }

  // The sum of mix_point over the points [first, last) that after() gave.
  std::uint64_t mixed(const int* first, const int* last) const {
    return mixed_before[static_cast<std::size_t>(last - laid_out.data())] -
           mixed_before[static_cast<std::size_t>(first - laid_out.data())];
  }

  // The points that follow v, a point of a run entered from its neighbour
  // `from`, up to the run's end: [*first, *last). Empty for a point in no
  // run (or on a ring of such points alone).
  void after(int v, int from, const int** first, const int** last) const {
    if (forward_at[v] < 0) {
      *first = *last = nullptr;
    } else if (ahead[v] == from) {
      *first = laid_out.data() + backward_at[v] + 1;
      *last = laid_out.data() + backward_end[v];
    } else {
      *first = laid_out.data() + forward_at[v] + 1;
      *last = laid_out.data() + forward_end[v];
    }
  }

 private:
  static bool two_links(const compact_adjacency& graph, int v) {
    return graph.end(v) - graph.begin(v) == 2;
  }
  static int other_end(const compact_adjacency& graph, int v, int from) {
    const int* ends = graph.begin(v);
    return ends[0] == from ? ends[1] : ends[0];
  }

  // Lays out the run of v, and marks its points seen. A ring of such
  // points alone has no first point and is left out, but seen.
  void lay_out_run_of(const compact_adjacency& graph, int v, std::vector<char>& seen) {
    // Back to the run's first point.
    int from = graph.begin(v)[1];
    int at = v;
    for (int next = other_end(graph, at, from); two_links(graph, next);
         next = other_end(graph, at, from)) {
      seen[next] = 1;
      if (next == v) return;
      from = at;
      at = next;
    }
    std::vector<int> run;
    from = other_end(graph, at, from);
    for (;;) {
      seen[at] = 1;
      run.push_back(at);
      const int next = other_end(graph, at, from);
      ahead[at] = next;
      if (!two_links(graph, next)) break;
      from = at;
      at = next;
    }
    const int forward = static_cast<int>(laid_out.size());
    laid_out.insert(laid_out.end(), run.begin(), run.end());
    const int backward = static_cast<int>(laid_out.size());
    laid_out.insert(laid_out.end(), run.rbegin(), run.rend());
    const int size = static_cast<int>(run.size());
    for (int k = 0; k < size; ++k) {
      forward_at[run[k]] = forward + k;
      forward_end[run[k]] = forward + size;
      backward_at[run[k]] = backward + size - 1 - k;
      backward_end[run[k]] = backward + size;
    }
  }

  std::vector<int> laid_out;                // every run twice: first to last, then last to first
  std::vector<std::uint64_t> mixed_before;  // of each place in laid_out: the points' mix before it
  // Of each point of a run: where it is in each direction and where that
  // copy ends, -1 for a point in none.
  std::vector<int> forward_at, backward_at, forward_end, backward_end;
  std::vector<int> ahead;  // of each point of a run: its neighbour in the forward direction
};

#endif
