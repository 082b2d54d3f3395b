// The point list and the initial neighbourhood report of both programs.
#ifndef NETWORK_INITIAL_REPORT_H
#define NETWORK_INITIAL_REPORT_H

#include <iostream>
#include <vector>

#include "network/points.h"
#include "network/set_printer.h"

struct point_list {
  int count = 0;
  std::vector<int> indices;  // ascending element index
};

template <class T>
point_list print_point_list(setlib::setmanager<T>& manager) {
  std::cout << "node element names: ";
  print_set_elements(std::cout, ALL_POINTS, manager);
  int* indices = nullptr;
  point_list list;
  list.count = manager.get_set_indices(indices, ALL_POINTS);
  if (list.count > 0) list.indices.assign(indices, indices + list.count);
  delete[] indices;
  std::cout << std::endl;
  std::cout << list.count << " points\n";
  return list;
}

template <class T>
point_list print_initial_structure(setlib::setmanager<T>& manager) {
  point_list list = print_point_list(manager);
  std::cout << "Initial Neighborhood Structure:\n";
  for (int p : list.indices) {
    print_point(std::cout, p, POINT[p].name, manager);
    std::cout << " -> ";
    print_set_elements(std::cout, POINT[p].NBHD, manager);
    std::cout << std::endl;
  }
  return list;
}

#endif
