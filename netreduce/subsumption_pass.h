// One pass over the network: every point in turn deletes the neighbours
// that its closure takes in, and stands for them from then on.
#ifndef NETREDUCE_SUBSUMPTION_PASS_H
#define NETREDUCE_SUBSUMPTION_PASS_H

#include <vector>

#include "netreduce/closure.h"
#include "netreduce/fast_pass.h"
#include "network/paths.h"
#include "netreduce/subsumption.h"
#include "network/points.h"
#include "network/set_printer.h"
#include "network/streams.h"

namespace reduction_detail {

template <class T>
std::vector<int> indices_of(setlib::setid s, setlib::setmanager<T>& manager) {
  int* members = nullptr;
  const int count = manager.get_set_indices(members, s);
  std::vector<int> list(members, members + count);
  delete[] members;
  return list;
}

template <class T>
void delete_point(int y, int x, setlib::setid cl, setlib::setid pass_subsumed,
                  setlib::setmanager<T>& manager) {
  print_set_elements(trace, POINT[y].name, manager);
  trace << ".NBHD = ";
  print_set_elements(trace, POINT[y].NBHD, manager);
  trace << " is subsumed by ";
  print_set_elements(trace, POINT[x].name, manager);
  trace << ".cl = ";
  print_set_elements(trace, cl, manager);
  trace << std::endl;

  manager.add_index_to_set(y, pass_subsumed);
  S_SET[x].size += S_SET[y].size;
  const setlib::setid both = manager.union_sets(S_SET[x].subsumed, S_SET[y].subsumed);
  manager.copy_set(S_SET[x].subsumed, both);
  manager.destroy_set(both);
  print_set_elements(trace, POINT[x].name, manager);
  trace << ".subsumed = ";
  print_set_elements(trace, S_SET[x].subsumed, manager);
  trace << std::endl;

  manager.remove_index_from_set(y, POINT[x].NBHD);
  manager.remove_index_from_set(x, POINT[y].NBHD);
  for (int z : indices_of(POINT[y].NBHD, manager)) {
    manager.remove_index_from_set(z, POINT[y].NBHD);
    manager.remove_index_from_set(y, POINT[z].NBHD);
  }
  manager.remove_index_from_set(y, ALL_POINTS);
  manager.remove_setid_from_col(POINT[y].name, SINGLETONS);
}

}  // namespace reduction_detail

template <class T>
int delete_subsumed_elements(setlib::setid pass_subsumed, setlib::setmanager<T>& manager) {
  if (!LITERAL_PATHS) return delete_subsumed_elements_fast(pass_subsumed, manager);
  int deleted = 0;
  trace << "In 'delete_subsumed_elements' \n";
  setlib::setid* singletons = nullptr;
  const int count = manager.get_col_setids(singletons, SINGLETONS);
  for (int k = 0; k < count; ++k) {
    const setlib::setid s = singletons[k];
    const int x = reduction_detail::indices_of(s, manager)[0];
    const setlib::setid cl = closure_of(s, manager);
    for (int y : reduction_detail::indices_of(POINT[x].NBHD, manager)) {
      if (!manager.is_subset(POINT[y].name, cl)) continue;
      reduction_detail::delete_point(y, x, cl, pass_subsumed, manager);
      ++deleted;
    }
    manager.destroy_set(cl);
  }
  delete[] singletons;
  return deleted;
}

#endif
