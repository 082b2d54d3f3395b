// The reader variant of netreduce: logs every pair and the network as read
// to "TRACE", and starts each point's subsumption record.
#ifndef NETREDUCE_LOGGING_READER_H
#define NETREDUCE_LOGGING_READER_H

#include <string>

#include "netreduce/subsumption.h"
#include "network/points.h"
#include "network/set_printer.h"
#include "network/streams.h"

struct logging_reader {
  static void log_edge(const std::string& a, const std::string& b) {
    trace << "edge (" << a << ", " << b << ")\n";
  }

  template <class T>
  static void new_point(int i, const std::string&, setlib::setmanager<T>& manager) {
    S_SET[i].size = 1;
    S_SET[i].subsumed = manager.create_set();
    manager.add_index_to_set(i, S_SET[i].subsumed);
  }

  template <class T>
  static void end_of_network(int n, setlib::setmanager<T>& manager) {
    trace << "point neighborhoods \n";
    for (int i = 0; i < n; ++i) {
      print_point(trace, i, manager);
      trace << " -> ";
      print_set_elements(trace, POINT[i].NBHD, manager);
      trace << "   subsumed = ";
      print_set_elements(trace, S_SET[i].subsumed, manager);
      trace << std::endl;
    }
  }
};

#endif
