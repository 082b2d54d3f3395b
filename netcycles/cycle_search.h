// Chordless cycle search and census. From every point in turn a depth-first
// path search closes a cycle whenever the path's last point links back to
// the start point; each start point keeps only its inclusion-minimal cycle
// sets, and the census then counts and measures them. The shipped build
// runs the fast search; netcycles_literal runs the literal one.
#ifndef NETCYCLES_CYCLE_SEARCH_H
#define NETCYCLES_CYCLE_SEARCH_H

#include <malloc.h>

#include <memory>
#include <vector>

#include "netcycles/fast_search.h"
#include "netcycles/literal_search.h"
#include "netcycles/numbered_cycle_store.h"
#include "netcycles/parallel_search.h"
#include "network/build_variants.h"
#include "setlib/setmanager.h"

// Free memory at the top of the heap that the serial search leaves there.
constexpr int kKeptAtTheTop = 64 << 20;

// The fast search, on SEARCH_THREADS threads where there are more than one;
// with a FINDINGS_SOURCE, its threads take the findings from there.
template <class T>
int chordless_cycles_fast(setlib::setid points, int* length, std::ostream& measurement_lines,
                          setlib::setmanager<T>& manager) {
  const int n = manager.get_universe_size();
  compact_adjacency graph;
  graph.build(manager, n, [](int v) { return POINT[v].NBHD; });
  std::vector<int> starts;
  manager.for_each_index(points, [&](int s) { starts.push_back(s); });
  start_point_census census(length, measurement_lines, manager);
  if ((SEARCH_THREADS > 1 || FINDINGS_SOURCE != nullptr) &&
      chordless_cycles_parallel(graph, starts, SEARCH_THREADS, census, manager, FINDINGS_SOURCE,
                                dynamic_cast<spool_file*>(&measurement_lines)))
    return census.largest();
  // Each start point gives its index's room back (cycle_index::release_room)
  // and the next takes it again. Left at the top of the heap (64 MiB at
  // most), not given back to the system, it comes without fresh pages to
  // fault in: on the complete network of 450 points 9,900 page faults, not
  // 41,800.
  mallopt(M_TRIM_THRESHOLD, kKeptAtTheTop);
  // Large arrays: kept off the stack.
  const std::unique_ptr<fast_cycle_search> search(new fast_cycle_search(graph, n));
  // No set is made in the manager from here on: the search's sets are only
  // their slots there.
  slot_hand_out slots(manager);
  numbered_cycle_store sets(slots);
  for (const int s : starts) {
    search->search_from(s, manager, sets);
    census.take_in_slot_order(
        s, [&](auto measure) { sets.for_each_kept(search->settled(), measure); });
    sets.clear_all(search->settled());
  }
  return census.largest();
}

// Adds 1 to length[k] for every kept cycle of k points and returns the
// largest k, 0 when no cycle is kept. Each start point's cycles are
// measured when its search ends; their TRACE lines go to
// `measurement_lines`, for the caller to append after the search lines.
template <class T>
int chordless_cycles(setlib::setid points, int* length, std::ostream& measurement_lines,
                     setlib::setmanager<T>& manager) {
  if constexpr (LITERAL_PATHS)
    return chordless_cycles_literal(points, length, measurement_lines, manager);
  else
    return chordless_cycles_fast(points, length, measurement_lines, manager);
}

#endif
