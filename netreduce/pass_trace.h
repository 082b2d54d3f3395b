// The pass log in "TRACE", the one home of its lines: both passes write
// each deletion through these.
#ifndef NETREDUCE_PASS_TRACE_H
#define NETREDUCE_PASS_TRACE_H

#include <ostream>
#include <vector>

#include "netreduce/subsumption.h"
#include "network/set_printer.h"
#include "network/streams.h"
#include "setlib/setmanager.h"

inline void trace_pass_start() { trace << "In 'delete_subsumed_elements' \n"; }

// x's closure takes in its neighbour y. Both lists ascending: y's
// neighbours and x's closure, as they are before y is deleted.
template <class T>
void trace_subsumption(int y, const std::vector<int>& y_neighbours, int x,
                       const std::vector<int>& closure, setlib::setmanager<T>& manager) {
  print_point(trace, y, manager);
  trace << ".NBHD = ";
  print_index_list(trace, y_neighbours, static_cast<int>(y_neighbours.size()), manager);
  trace << " is subsumed by ";
  print_point(trace, x, manager);
  trace << ".cl = ";
  print_index_list(trace, closure, static_cast<int>(closure.size()), manager);
  trace << std::endl;
}

// What x stands for once it has taken in a deleted neighbour.
template <class T>
void trace_subsumed_points(int x, setlib::setmanager<T>& manager) {
  print_point(trace, x, manager);
  trace << ".subsumed = ";
  print_set_elements(trace, S_SET[x].subsumed, manager);
  trace << std::endl;
}

#endif
