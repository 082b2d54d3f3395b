// Chordless cycle search and census. From every point in turn a depth-first
// path search closes a cycle whenever the path's last point links back to
// the start point; each start point keeps only its inclusion-minimal cycle
// sets, and the census then counts and measures them.
#ifndef NETCYCLES_CYCLE_SEARCH_H
#define NETCYCLES_CYCLE_SEARCH_H

#include <iostream>

#include "netcycles/cycle_report.h"
#include "netcycles/fast_search.h"
#include "netcycles/physical_length.h"
#include "netcycles/search_globals.h"
#include "network/paths.h"
#include "network/points.h"
#include "network/set_printer.h"
#include "network/streams.h"
#include "setlib/setmanager.h"


// Offers `cycle` to `cycles` and takes it over: keeps it, replacing every
// member that contains it, or destroys it when a member lies inside it.
template <class T>
void add_cycle_to_col(setlib::setid cycle, setlib::colid cycles, setlib::setmanager<T>& manager) {
  setlib::setid* members = nullptr;
  const int count = manager.get_col_setids(members, cycles);
  for (int k = 0; k < count; ++k) {
    const setlib::setid m = members[k];
    if (manager.is_subset(cycle, m)) {
      manager.remove_setid_from_col(m, cycles);
      manager.destroy_set(m);
      manager.add_to_col(cycle, cycles);
    } else if (manager.is_subset(m, cycle)) {
      manager.destroy_set(cycle);
      delete[] members;
      return;
    }
  }
  delete[] members;
  manager.add_to_col(cycle, cycles);
}

template <class T>
int extend_cycle(int start, setlib::colid cycles, setlib::setid cycle_prefix, int last,
                 setlib::setmanager<T>& manager) {
  if (CYCLE_LENGTH > MAX_LENGTH) {
    trace << "Exceeded MAX_LENGTH  = " << MAX_LENGTH << std::endl;
    trace << "cycle_prefix = ";
    print_set_elements(trace, cycle_prefix, manager);
    trace << std::endl;
    manager.remove_index_from_set(last, cycle_prefix);
    --CYCLE_LENGTH;
    return 0;
  }
  int* neighbours = nullptr;
  const int count = manager.get_set_indices(neighbours, POINT[last].NBHD);
  for (int k = 0; k < count; ++k) {
    const int w = neighbours[k];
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
  delete[] neighbours;
  manager.remove_index_from_set(last, cycle_prefix);
  --CYCLE_LENGTH;
  return 0;
}

// Adds 1 to length[k] for every kept cycle of k points and returns the
// largest k, 0 when no cycle is kept.
template <class T>
int chordless_cycles(setlib::setid points, int* length, setlib::setmanager<T>& manager) {
  if (!LITERAL_PATHS) return chordless_cycles_fast(points, length, manager);
  int* starts = nullptr;
  const int count = manager.get_set_indices(starts, points);
  for (int k = 0; k < count; ++k) {
    const int s = starts[k];
    CYCLE_LENGTH = 1;
    CYCLE_SEQ[1] = s;
    S_SET[s] = manager.create_col();
    const setlib::setid cycle_prefix = manager.create_set();
    manager.add_index_to_set(s, cycle_prefix);
    write_begin_lines(s, manager);
    int* neighbours = nullptr;
    const int degree = manager.get_set_indices(neighbours, POINT[s].NBHD);
    for (int j = 0; j < degree; ++j) {
      const int u = neighbours[j];
      manager.add_index_to_set(u, cycle_prefix);
      ++CYCLE_LENGTH;
      CYCLE_SEQ[CYCLE_LENGTH] = u;
      extend_cycle(s, S_SET[s], cycle_prefix, u, manager);
    }
    delete[] neighbours;
    manager.add_index_to_set(s, PROCESSED_NODES);
  }

  const int largest = run_census(starts, count, length, manager);
  delete[] starts;
  return largest;
}

#endif
