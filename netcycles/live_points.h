// The points that later searches still see: start points are processed in
// ascending index, and a processed point is skipped wherever it is met.
#ifndef NETCYCLES_LIVE_POINTS_H
#define NETCYCLES_LIVE_POINTS_H

#include <cstddef>
#include <vector>

#include "netcycles/compact_adjacency.h"

class live_points {
 public:
  live_points(const compact_adjacency& graph, int n)
      : graph(graph),
        processed_marks(static_cast<std::size_t>(n), 0),
        unprocessed_count(n),
        first_live_at(static_cast<std::size_t>(n)) {
    for (int v = 0; v < n; ++v) first_live_at[v] = graph.begin(v);
  }

  bool processed(int v) const { return processed_marks[v] != 0; }
  // The same as a plain array by point, for the region walks.
  const char* processed_flags() const { return processed_marks.data(); }
  // Points not processed yet, those on the search path included.
  int unprocessed() const { return unprocessed_count; }

  // Where a scan of v's neighbours begins: past the neighbours below
  // live_from, which are all processed and would only be skipped. (Links
  // to them are not counted either: nothing reads a processed point's
  // links to the path.)
  const int* first_live(int v) const { return first_live_at[v]; }

  // Marks the start point s done once its search has ended.
  void mark_processed(int s) {
    processed_marks[s] = 1;
    --unprocessed_count;
    const int n = static_cast<int>(processed_marks.size());
    for (; live_from < n && processed(live_from); ++live_from)
      for (const int* u = graph.begin(live_from); u != graph.end(live_from); ++u) {
        const int*& first = first_live_at[*u];
        while (first != graph.end(*u) && *first <= live_from) ++first;
      }
  }

 private:
  const compact_adjacency& graph;
  std::vector<char> processed_marks;      // of each point: 1 once its search has ended
  int unprocessed_count;                  // points whose search has not ended
  int live_from = 0;                      // every point below it is processed
  std::vector<const int*> first_live_at;  // of each point: its first neighbour not below live_from
};

#endif
