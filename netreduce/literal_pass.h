// The subsumption pass on temporary sets, step by step as it is stated;
// built only into netreduce_literal, to compare the fast pass with.
#ifndef NETREDUCE_LITERAL_PASS_H
#define NETREDUCE_LITERAL_PASS_H

#include <vector>

#include "netreduce/literal_closure.h"
#include "netreduce/pass_trace.h"
#include "netreduce/subsumption.h"
#include "network/points.h"
#include "setlib/listing.h"
#include "setlib/setmanager.h"

namespace literal_pass_detail {

// Folds each point that another dominates into that other. For each singleton's point x the
// closure is computed once, before any deletion, and the neighbours of x inside it are deleted one
// by one, their sizes and subsumed points passing to x.
template <class T>
void delete_point(int y, int x, setlib::setid cl, setlib::setid pass_subsumed,
                  setlib::setmanager<T>& manager) {
  // Traced first, while y's neighbourhood still lists x and the others.
  trace_subsumption(y, setlib::indices_of(POINT[y].NBHD, manager), x,
                    setlib::indices_of(cl, manager), manager);

  manager.add_index_to_set(y, pass_subsumed);
  S_SET[x].size += S_SET[y].size;
  const setlib::setid both = manager.union_sets(S_SET[x].subsumed, S_SET[y].subsumed);
  manager.copy_set(S_SET[x].subsumed, both);
  manager.destroy_set(both);
  trace_subsumed_points(x, manager);

  manager.remove_index_from_set(y, POINT[x].NBHD);
  // With x gone from y's side, the loop below meets only y's other neighbours.
  manager.remove_index_from_set(x, POINT[y].NBHD);
  for (int z : setlib::indices_of(POINT[y].NBHD, manager)) {
    manager.remove_index_from_set(z, POINT[y].NBHD);
    manager.remove_index_from_set(y, POINT[z].NBHD);
  }
  manager.remove_index_from_set(y, ALL_POINTS);
  manager.remove_setid_from_col(POINT[y].name, SINGLETONS);
}

}  // namespace literal_pass_detail

template <class T>
int delete_subsumed_elements_literal(setlib::setid pass_subsumed, setlib::setmanager<T>& manager) {
  int deleted = 0;
  trace_pass_start();
  for (const setlib::setid s : setlib::setids_of(SINGLETONS, manager)) {
    const int x = setlib::indices_of(s, manager)[0];
    const setlib::setid cl = closure_of(s, manager);
    for (int y : setlib::indices_of(POINT[x].NBHD, manager)) {
      // If 1 has neighbours 2 and 3, 2 has 1 and 3, and 3 has 1, 2 and 4, the closure of 1 is {1,
      // 2}: 2 goes, 3 stays.
      if (!manager.is_subset(POINT[y].name, cl)) continue;
      literal_pass_detail::delete_point(y, x, cl, pass_subsumed, manager);
      ++deleted;
    }
    manager.destroy_set(cl);
  }
  return deleted;
}

#endif
