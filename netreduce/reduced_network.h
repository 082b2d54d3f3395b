// Writes a point's remaining edges towards points read after it, so that
// every edge appears once in the reduced network.
#ifndef NETREDUCE_REDUCED_NETWORK_H
#define NETREDUCE_REDUCED_NETWORK_H

#include <ostream>

#include "setlib/setmanager.h"

template <class T>
void output_neighborhood(std::ostream& out, setlib::setid name, setlib::setid nbhd,
                         setlib::setmanager<T>& manager) {
  T point_name{};
  manager.get_first_element(point_name, name);
  const int p = manager.index_in_universe(point_name);
  T* neighbours = nullptr;
  const int count = manager.get_set_elements(neighbours, nbhd);
  for (int k = 0; k < count; ++k)
    if (manager.index_in_universe(neighbours[k]) > p)
      out << point_name << " " << neighbours[k] << std::endl;
  delete[] neighbours;
}

#endif
