// Neighbour lists in ascending element index, one contiguous array: the
// network as the fast search reads it.
#ifndef NETCYCLES_COMPACT_ADJACENCY_H
#define NETCYCLES_COMPACT_ADJACENCY_H

#include <cstddef>
#include <vector>

#include "setlib/setmanager.h"

struct compact_adjacency {
  std::vector<int> offsets;  // neighbours of v: targets[offsets[v] .. offsets[v + 1])
  std::vector<int> targets;

  template <class T, class NbhdOf>
  void build(setlib::setmanager<T>& manager, int n, NbhdOf nbhd_of) {
    offsets.assign(static_cast<std::size_t>(n) + 1, 0);
    targets.clear();
    for (int v = 0; v < n; ++v) {
      manager.for_each_index(nbhd_of(v), [&](int w) { targets.push_back(w); });
      offsets[static_cast<std::size_t>(v) + 1] = static_cast<int>(targets.size());
    }
  }
  const int* begin(int v) const { return targets.data() + offsets[v]; }
  const int* end(int v) const { return targets.data() + offsets[static_cast<std::size_t>(v) + 1]; }
};

#endif
