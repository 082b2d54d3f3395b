// What the cycle search writes for each start point, and the census that
// counts and measures the kept cycles; shared by the literal and the fast
// search.
#ifndef NETCYCLES_CYCLE_REPORT_H
#define NETCYCLES_CYCLE_REPORT_H

#include <iostream>
#include <vector>

#include "netcycles/census_lines.h"
#include "netcycles/search_globals.h"
#include "network/set_printer.h"
#include "network/streams.h"
#include "setlib/listing.h"
#include "setlib/setmanager.h"

template <class T>
void write_begin_lines(int s, setlib::setmanager<T>& manager) {
  trace << "BEGIN cycle from ";
  print_point(trace, s, manager);
  trace << std::endl;
  std::cout << "BEGIN cycle from ";
  print_point(std::cout, s, manager);
  std::cout << std::endl;
}

// Counts and measures the kept cycles of every start point, in ascending
// set slot, and releases the collections; returns the largest size.
template <class T>
int run_census(const std::vector<int>& starts, int* length, setlib::setmanager<T>& manager) {
  int largest = 0;
  census_lines lines(manager);
  for (const int s : starts) {
    for (const setlib::setid cycle : setlib::setids_of(S_SET[s], manager)) {
      const int size = manager.get_set_cardinality(cycle);
      if (size > largest) largest = size;
      ++length[size];
      lines.write(size, cycle, manager);
    }
    manager.destroy_col(S_SET[s]);
  }
  return largest;
}

#endif
