// Closure of a set of points, made of temporary sets as the literal pass
// computes it: the set together with every neighbour of it whose own
// neighbours all lie in the set or its neighbourhood.
#ifndef NETREDUCE_LITERAL_CLOSURE_H
#define NETREDUCE_LITERAL_CLOSURE_H

#include "network/points.h"
#include "setlib/listing.h"
#include "setlib/setmanager.h"

template <class T>
setlib::setid closure_of(setlib::setid s, setlib::setmanager<T>& manager) {
  const setlib::setid result = manager.create_set(s);
  setlib::setid neighbours = manager.create_set();
  for (int member : setlib::indices_of(s, manager)) {
    const setlib::setid grown = manager.union_sets(neighbours, POINT[member].NBHD);
    manager.destroy_set(neighbours);
    neighbours = grown;
  }
  const setlib::setid reach = manager.union_sets(neighbours, s);
  for (int i : setlib::indices_of(neighbours, manager))
    if (manager.is_subset(POINT[i].NBHD, reach)) manager.add_index_to_set(i, result);
  manager.destroy_set(reach);
  manager.destroy_set(neighbours);
  return result;
}

#endif
