// Writes a point's remaining edges towards points read after it, so that
// every edge appears once in the reduced network.
#ifndef NETREDUCE_REDUCED_NETWORK_H
#define NETREDUCE_REDUCED_NETWORK_H

#include <ostream>

#include "setlib/setmanager.h"

// A line whose first name begins with "#" would end the network when the
// file is read again, so such an edge is written from its other end. That
// end never begins with "#": the reader makes no edge of a pair whose first
// name does, and the reduction only takes edges away.
template <class T>
void write_edge(std::ostream& out, const T& p, const T& q) {
  if (p[0] == '#')
    out << q << " " << p << std::endl;
  else
    out << p << " " << q << std::endl;
}

// `name` holds the point alone. Element indices come straight from the
// sets: the order in the universe is the order of the names.
template <class T>
void output_neighborhood(std::ostream& out, setlib::setid name, setlib::setid nbhd,
                         setlib::setmanager<T>& manager) {
  int p = -1;
  manager.for_each_index(name, [&](int i) { p = i; });
  manager.for_each_index(nbhd, [&](int q) {
    if (q > p) write_edge(out, manager.element_at(p), manager.element_at(q));
  });
}

#endif
