// A fingerprint of the network as read: every point's name and neighbours
// in element index order, which decide every task of the search and every
// line of its output. Parts made from another network, or from the same
// links in another order, carry another one.
#ifndef NETCYCLES_NETWORK_FINGERPRINT_H
#define NETCYCLES_NETWORK_FINGERPRINT_H

#include <cstdint>
#include <string>

#include "netcycles/fnv_sum.h"
#include "network/points.h"
#include "setlib/setmanager.h"

template <class T>
std::uint64_t network_fingerprint(setlib::setmanager<T>& manager) {
  fnv_sum sum;
  const int n = manager.get_universe_size();
  sum.add_word(static_cast<std::uint32_t>(n));
  for (int v = 0; v < n; ++v) {
    const std::string& name = manager.element_at(v);
    sum.add_word(static_cast<std::uint32_t>(name.size()));
    sum.add_bytes(reinterpret_cast<const unsigned char*>(name.data()), name.size());
    sum.add_word(static_cast<std::uint32_t>(manager.get_set_cardinality(POINT[v].NBHD)));
    manager.for_each_index(POINT[v].NBHD,
                           [&](int w) { sum.add_word(static_cast<std::uint32_t>(w)); });
  }
  return sum.value();
}

#endif
