// The subsumption pass of the shipped netreduce: no temporary sets. The
// closure of one point x is x and every neighbour whose neighbours all lie
// in x's closed neighbourhood, so marking that neighbourhood and scanning
// neighbour lists gives the same set; the temporaries of the literal pass
// show nowhere in the outputs.
#ifndef NETREDUCE_FAST_PASS_H
#define NETREDUCE_FAST_PASS_H

#include <vector>

#include "netreduce/neighbour_lists.h"
#include "netreduce/pass_trace.h"
#include "netreduce/subsumption.h"
#include "network/points.h"
#include "setlib/listing.h"
#include "setlib/setmanager.h"

template <class T>
int delete_subsumed_elements_fast(setlib::setid pass_subsumed, setlib::setmanager<T>& manager) {
  neighbour_lists& adjacency = reduction_neighbours();
  if (!adjacency.ready()) adjacency.build(manager);
  int deleted = 0;
  trace_pass_start();
  std::vector<int> closure;
  std::vector<char> dominated;
  std::vector<int> neighbours;
  std::vector<int> subsumed;
  for (const setlib::setid singleton : setlib::setids_of(SINGLETONS, manager)) {
    const int x = adjacency.point_of_name_slot(singleton.slot);
    adjacency.closure(x, closure, dominated);
    neighbours = adjacency.of(x);
    for (std::size_t j = 0; j < neighbours.size(); ++j) {
      if (!dominated[j]) continue;
      const int y = neighbours[j];
      trace_subsumption(y, adjacency.of(y), x, closure, manager);

      manager.add_index_to_set(y, pass_subsumed);
      S_SET[x].size += S_SET[y].size;
      subsumed.clear();
      manager.for_each_index(S_SET[y].subsumed, [&](int i) { subsumed.push_back(i); });
      for (int i : subsumed) manager.add_index_to_set(i, S_SET[x].subsumed);
      trace_subsumed_points(x, manager);

      manager.remove_index_from_set(y, POINT[x].NBHD);
      manager.remove_index_from_set(x, POINT[y].NBHD);
      adjacency.remove(x, y);
      adjacency.remove(y, x);
      for (int z : adjacency.of(y)) {
        manager.remove_index_from_set(z, POINT[y].NBHD);
        manager.remove_index_from_set(y, POINT[z].NBHD);
        adjacency.remove(z, y);
      }
      adjacency.clear(y);
      manager.remove_index_from_set(y, ALL_POINTS);
      manager.remove_setid_from_col(POINT[y].name, SINGLETONS);
      ++deleted;
    }
  }
  return deleted;
}

#endif
