// Closure of a set of points: the set together with every neighbour of it
// whose own neighbours all lie in the set or its neighbourhood.
#ifndef NETREDUCE_CLOSURE_H
#define NETREDUCE_CLOSURE_H

#include "network/points.h"
#include "setlib/setmanager.h"

template <class T>
setlib::setid closure_of(setlib::setid s, setlib::setmanager<T>& manager) {
  const setlib::setid result = manager.create_set(s);
  setlib::setid neighbours = manager.create_set();
  int* members = nullptr;
  const int count = manager.get_set_indices(members, s);
  for (int k = 0; k < count; ++k) {
    const setlib::setid grown = manager.union_sets(neighbours, POINT[members[k]].NBHD);
    manager.destroy_set(neighbours);
    neighbours = grown;
  }
  delete[] members;
  const setlib::setid reach = manager.union_sets(neighbours, s);
  int* candidates = nullptr;
  const int candidate_count = manager.get_set_indices(candidates, neighbours);
  for (int k = 0; k < candidate_count; ++k) {
    const int i = candidates[k];
    if (manager.is_subset(POINT[i].NBHD, reach)) manager.add_index_to_set(i, result);
  }
  delete[] candidates;
  manager.destroy_set(reach);
  manager.destroy_set(neighbours);
  return result;
}

#endif
