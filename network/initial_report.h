// The point list and the initial neighbourhood report of both programs.
#ifndef NETWORK_INITIAL_REPORT_H
#define NETWORK_INITIAL_REPORT_H

#include <iostream>
#include <vector>

#include "network/points.h"
#include "network/set_printer.h"
#include "setlib/listing.h"

// A snapshot of ALL_POINTS; it does not follow later deletions.
struct point_list {
  int count = 0;
  std::vector<int> indices;  // ascending element index
};

// Prints the points and returns them in one step. run_passes calls it again after each pass that
// deleted something, to replace its outdated list.
template <class T>
point_list print_point_list(setlib::setmanager<T>& manager) {
  std::cout << "node element names: ";
  print_set_elements(std::cout, ALL_POINTS, manager);
  point_list list;
  list.indices = setlib::indices_of(ALL_POINTS, manager);
  list.count = static_cast<int>(list.indices.size());
  std::cout << std::endl;
  std::cout << list.count << " points\n";
  return list;
}

// Reads the neighbours from the NBHD sets. main calls it before the first pass, and the list it
// returns is where run_passes starts.
template <class T>
point_list print_initial_structure(setlib::setmanager<T>& manager) {
  point_list list = print_point_list(manager);
  std::cout << "Initial Neighborhood Structure:\n";
  for (int p : list.indices) {
    print_point(std::cout, p, manager);
    std::cout << " -> ";
    print_set_elements(std::cout, POINT[p].NBHD, manager);
    std::cout << std::endl;
  }
  return list;
}

#endif
