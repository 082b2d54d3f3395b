// The chordless cycle search on sets, step by step as it is stated: a
// recursion with a set operation per step. Built only into
// netcycles_literal, to compare the fast search with.
#ifndef NETCYCLES_LITERAL_SEARCH_H
#define NETCYCLES_LITERAL_SEARCH_H

#include <vector>

#include "netcycles/cycle_report.h"
#include "netcycles/limit_lines.h"
#include "netcycles/search_globals.h"
#include "network/interrupts.h"
#include "network/points.h"
#include "setlib/listing.h"
#include "setlib/setmanager.h"

// Offers `cycle` to `cycles` and takes it over: keeps it, replacing every
// member that contains it, or destroys it when a member lies inside it.
template <class T>
void add_cycle_to_col(setlib::setid cycle, setlib::colid cycles, setlib::setmanager<T>& manager) {
  for (const setlib::setid m : setlib::setids_of(cycles, manager)) {
    if (manager.is_subset(cycle, m)) {
      manager.remove_setid_from_col(m, cycles);
      manager.destroy_set(m);
      manager.add_to_col(cycle, cycles);
    } else if (manager.is_subset(m, cycle)) {
      manager.destroy_set(cycle);
      return;
    }
  }
  manager.add_to_col(cycle, cycles);
}

template <class T>
int extend_cycle(int start, setlib::colid cycles, setlib::setid cycle_prefix, int last,
                 setlib::setmanager<T>& manager) {
  stop_if_requested();
  if (CYCLE_LENGTH > PATH_LIMIT) {
    ++PATHS_CUT;
    if (LIMIT_LINES) write_limit_lines(setlib::indices_of(cycle_prefix, manager), manager);
    manager.remove_index_from_set(last, cycle_prefix);
    --CYCLE_LENGTH;
    return 0;
  }
  for (const int w : setlib::indices_of(POINT[last].NBHD, manager)) {
    if (manager.is_index_in_set(w, PROCESSED_NODES)) continue;
    if (w == start) {
      if (manager.get_set_cardinality(cycle_prefix) <= 2) continue;
      if (manager.do_sets_intersect(cycle_prefix, PROCESSED_NODES)) break;
      add_cycle_to_col(manager.create_set(cycle_prefix), cycles, manager);
      break;
    }
    if (w == CYCLE_SEQ[CYCLE_LENGTH - 1]) continue;
    if (manager.is_index_in_set(w, cycle_prefix)) break;  // a chord
    manager.add_index_to_set(w, cycle_prefix);
    ++CYCLE_LENGTH;
    CYCLE_SEQ[CYCLE_LENGTH] = w;
    extend_cycle(start, S_SET[start], cycle_prefix, w, manager);
  }
  manager.remove_index_from_set(last, cycle_prefix);
  --CYCLE_LENGTH;
  return 0;
}

template <class T>
int chordless_cycles_literal(setlib::setid points, int* length, std::ostream& measurement_lines,
                             setlib::setmanager<T>& manager) {
  const std::vector<int> starts = setlib::indices_of(points, manager);
  start_point_census census(length, measurement_lines, manager);
  for (const int s : starts) {
    CYCLE_LENGTH = 1;
    CYCLE_SEQ[1] = s;
    S_SET[s] = manager.create_col();
    const setlib::setid cycle_prefix = manager.create_set();
    manager.add_index_to_set(s, cycle_prefix);
    write_begin_lines(s, manager);
    for (const int u : setlib::indices_of(POINT[s].NBHD, manager)) {
      manager.add_index_to_set(u, cycle_prefix);
      ++CYCLE_LENGTH;
      CYCLE_SEQ[CYCLE_LENGTH] = u;
      extend_cycle(s, S_SET[s], cycle_prefix, u, manager);
    }
    manager.add_index_to_set(s, PROCESSED_NODES);
    census.take(s, manager);
  }
  return census.largest();
}

#endif
