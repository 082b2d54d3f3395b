// The chordless cycle search of the shipped netcycles: no set operation per
// step. Neighbour lists are taken once (compact_adjacency), the path lives
// in flag arrays (search_path) on an explicit stack, processed points are
// passed over (live_points), and offered cycles go through the collection
// index (cycle_index). Every set is created and destroyed in the same order
// as by the literal search, so slots, the census order and every line stay
// the same. Dead-branch pruning (dead_branches.h) leaves out the branches
// that create no lasting set and write no line.
#ifndef NETCYCLES_FAST_SEARCH_H
#define NETCYCLES_FAST_SEARCH_H

#include <memory>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/cycle_index.h"
#include "netcycles/cycle_report.h"
#include "netcycles/dead_branches.h"
#include "netcycles/limit_lines.h"
#include "netcycles/live_points.h"
#include "netcycles/search_globals.h"
#include "netcycles/search_path.h"
#include "netcycles/start_distance.h"
#include "network/build_variants.h"
#include "network/interrupts.h"
#include "network/points.h"
#include "setlib/setmanager.h"

class fast_cycle_search {
 public:
  fast_cycle_search(const compact_adjacency& graph, int n)
      : graph(graph),
        live(graph, n),
        path(graph, live, n),
        pruner(graph, live, path, n),
        // Paths that break that order are left by closes_only_larger.
        index(graph, n, PRUNE_DEAD_BRANCHES),
        distance(graph, live, n) {}

  // Searches every path from the start point s and keeps its cycles in
  // the collection S_SET[s]; s is processed afterwards.
  template <class T>
  void search_from(int s, setlib::setmanager<T>& manager) {
    CYCLE_LENGTH = 1;
    S_SET[s] = manager.create_col();
    index.reset(S_SET[s]);
    // The path set itself is never read here, but it takes its set slot.
    const setlib::setid cycle_prefix = manager.create_set();
    manager.add_index_to_set(s, cycle_prefix);
    write_begin_lines(s, manager);
    path.mark_start_neighbours(s, true);
    if (!LIMIT_LINES) {
      distance.measure_from(s, PATH_LIMIT);
      pruner.bound_by(&distance);
    }
    path.push(s, 1);
    for (const int* u = graph.begin(s); u != graph.end(s); ++u) {
      // Through a processed second point no closing keeps a set; such a
      // branch matters only if it can pass the path limit.
      if (PRUNE_DEAD_BRANCHES && live.processed(*u) && !pruner.may_matter(*u, 1)) continue;
      path.push(*u, 2);
      search_from_second_point(s, manager);
    }
    path.pop(1);
    path.mark_start_neighbours(s, false);
    live.mark_processed(s);
    manager.add_index_to_set(s, PROCESSED_NODES);
  }

  // The collection's members that the index keeps as point lists.
  settled_cycles& settled() { return index.settled_members(); }

 private:
  // Follows every path from the start point s through its neighbour at
  // position 2, as the literal recursion does.
  template <class T>
  void search_from_second_point(int s, setlib::setmanager<T>& manager) {
    // The depth from which every closing is dropped, 0 while none is known.
    int dropping_from = 0;
    int depth = 2;
    while (depth >= 2) {
      // A stop drops this start point's unfinished search; every line
      // written so far is whole.
      stop_if_requested();
      bool scan_ends = path.scan_done(depth);
      if (!scan_ends) {
        const int w = path.next_neighbour(depth);
        if (live.processed(w)) continue;
        if (w == s) {
          if (depth <= 2) continue;
          // Of the path, only the point at position 2 can be processed.
          if (!live.processed(CYCLE_SEQ[2]) && dropping_from == 0)
            index.offer(CYCLE_SEQ + 1, depth, path.hash(depth), path.has_chord(depth), path.marks(),
                        manager);
          scan_ends = true;
        } else if (w == CYCLE_SEQ[depth - 1]) {
          continue;
        } else if (path.on_path(w)) {
          scan_ends = true;  // w is a chord end
        } else {
          if (depth + 1 > PATH_LIMIT) {
            ++PATHS_CUT;
            if (LIMIT_LINES) {
              CYCLE_SEQ[depth + 1] = w;
              marked_points_ascending(path.marks(), w, limit_points);
              write_limit_lines(limit_points, manager);
            }
            continue;
          }
          // Under a ring-size bound, a branch that cannot close within it
          // keeps no set.
          if (!LIMIT_LINES && depth + distance.to_start(w) > PATH_LIMIT) {
            ++PATHS_CUT;
            continue;
          }
          if (PRUNE_DEAD_BRANCHES && !worth_entering(w, depth, dropping_from)) continue;
          ++depth;
          path.push(w, depth);
          continue;
        }
      }
      if (depth == dropping_from) dropping_from = 0;
      path.pop(depth);
      --depth;
    }
  }

  // Whether the branch that puts w after the path's `depth` points can
  // create a lasting set or write a line. Notes in `dropping_from` where a
  // branch begins whose every closing is dropped.
  bool worth_entering(int w, int depth, int& dropping_from) {
    if (dropping_from != 0) {
      // Only the limit lines can come of this branch. Its region was
      // walked where the dropping began.
      return !pruner.limit_free(w, depth);
    }
    if (pruner.closes_only_larger(w, depth)) {
      if (pruner.limit_free(w, depth)) return false;
      if (pruner.test_now() && !pruner.may_pass_limit(w, depth)) return false;
      dropping_from = depth + 1;
      return true;
    }
    return !(pruner.test_now() && !pruner.may_matter(w, depth));
  }

  const compact_adjacency& graph;
  live_points live;
  search_path path;
  dead_branch_pruner pruner;
  cycle_index index;
  start_distance distance;
  std::vector<int> limit_points;  // a path that passes the limit, ascending
};

template <class T>
int chordless_cycles_fast(setlib::setid points, int* length, std::ostream& measurement_lines,
                          setlib::setmanager<T>& manager) {
  const int n = manager.get_universe_size();
  compact_adjacency graph;
  graph.build(manager, n, [](int v) { return POINT[v].NBHD; });
  // Large arrays: kept off the stack.
  const std::unique_ptr<fast_cycle_search> search(new fast_cycle_search(graph, n));
  std::vector<int> starts;
  manager.for_each_index(points, [&](int s) { starts.push_back(s); });
  start_point_census census(length, measurement_lines, manager);
  for (const int s : starts) {
    search->search_from(s, manager);
    census.take(s, manager, &search->settled());
  }
  return census.largest();
}

#endif
