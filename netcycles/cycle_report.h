// What the cycle search writes for each start point, and the census that
// counts and measures the kept cycles; shared by the literal and the fast
// search.
#ifndef NETCYCLES_CYCLE_REPORT_H
#define NETCYCLES_CYCLE_REPORT_H

#include <iostream>
#include <vector>

#include "netcycles/census_lines.h"
#include "netcycles/search_globals.h"
#include "network/interrupts.h"
#include "network/set_printer.h"
#include "network/streams.h"
#include "setlib/listing.h"
#include "setlib/setmanager.h"

// How far the search and the census have come, for the messages of a run
// cut short.
struct search_progress {
  int start_points_begun = 0;
  bool census_started = false;
  long long cycles_measured = 0;
};
extern search_progress PROGRESS;

template <class T>
void write_begin_lines(int s, setlib::setmanager<T>& manager) {
  // Between start points every line is whole.
  stop_if_requested();
  ++PROGRESS.start_points_begun;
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
  PROGRESS.census_started = true;
  census_lines lines(manager);
  for (const int s : starts) {
    for (const setlib::setid cycle : setlib::setids_of(S_SET[s], manager)) {
      stop_if_requested();
      const int size = manager.get_set_cardinality(cycle);
      if (size > largest) largest = size;
      ++length[size];
      lines.write(size, cycle, manager);
      ++PROGRESS.cycles_measured;
    }
    manager.destroy_col(S_SET[s]);
  }
  return largest;
}

#endif
