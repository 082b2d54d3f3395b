// What the cycle search writes for each start point, and the census that
// counts and measures the kept cycles; shared by the literal and the fast
// search.
#ifndef NETCYCLES_CYCLE_REPORT_H
#define NETCYCLES_CYCLE_REPORT_H

#include <iostream>
#include <optional>

#include "netcycles/census_lines.h"
#include "netcycles/physical_length.h"
#include "netcycles/search_globals.h"
#include "network/interrupts.h"
#include "network/points.h"
#include "network/set_printer.h"
#include "network/streams.h"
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
  print_point(trace, s, POINT[s].name, manager);
  trace << std::endl;
  std::cout << "BEGIN cycle from ";
  print_point(std::cout, s, POINT[s].name, manager);
  std::cout << std::endl;
}

// Counts and measures the kept cycles of every start point, in ascending
// set slot, and releases the collections; returns the largest size.
template <class T, class Starts>
int run_census(const Starts& starts, int count, int* length, setlib::setmanager<T>& manager) {
  int largest = 0;
  PROGRESS.census_started = true;
  // Made in the fast build only: the literal one formats through the streams.
  std::optional<census_lines> lines;
  if (!LITERAL_PATHS) lines.emplace(manager);
  for (int k = 0; k < count; ++k) {
    const int s = starts[k];
    setlib::setid* cycles = nullptr;
    const int kept = manager.get_col_setids(cycles, S_SET[s]);
    for (int j = 0; j < kept; ++j) {
      stop_if_requested();
      const int size = manager.get_set_cardinality(cycles[j]);
      if (size > largest) largest = size;
      ++length[size];
      if (LITERAL_PATHS)
        calculate_length(size, cycles[j], manager);
      else
        lines->write(size, cycles[j], manager);
      ++PROGRESS.cycles_measured;
    }
    delete[] cycles;
    manager.destroy_col(S_SET[s]);
  }
  return largest;
}

#endif
