// The pass loop of netreduce with its per-pass reports, and the final
// report of the reduced network.
#ifndef NETREDUCE_REDUCTION_DRIVER_H
#define NETREDUCE_REDUCTION_DRIVER_H

#include <iostream>

#include "netreduce/neighbour_lists.h"
#include "netreduce/subsumption.h"
#include "netreduce/subsumption_pass.h"
#include "network/initial_report.h"
#include "network/interrupts.h"
#include "network/points.h"
#include "network/set_printer.h"
#include "network/streams.h"

const int MAX_PASSES = 50;

// Passes run to their end, for messages about a run cut short.
extern int PASSES_COMPLETED;
// Writes the NBHD set of point p: from the fast pass's neighbour lists,
// which equal the sets, once that pass has built them.
template <class T>
void print_neighbourhood(std::ostream& out, int p, setlib::setmanager<T>& manager) {
  const neighbour_lists& adjacency = reduction_neighbours();
  if (!adjacency.ready()) {
    print_set_elements(out, POINT[p].NBHD, manager);
    return;
  }
  print_index_list(out, adjacency.of(p), static_cast<int>(adjacency.of(p).size()), manager);
}

// Runs passes until one deletes nothing or MAX_PASSES have run; returns the
// point list that matches ALL_POINTS afterwards.
template <class T>
point_list run_passes(point_list current, setlib::setmanager<T>& manager) {
  const setlib::setid pass_subsumed = manager.create_set();
  for (int k = 1; k <= MAX_PASSES; ++k) {
    stop_if_requested();
    std::cout << "Iteration: " << k << "\n";
    const int deleted = delete_subsumed_elements(pass_subsumed, manager);
    std::cout << "  n_subsumed = " << deleted << "\n";
    if (deleted == 0) break;
    std::cout << "Subsumed points are: ";
    print_set_elements(std::cout, pass_subsumed, manager);
    std::cout << std::endl;
    std::cout << "New Network Structure" << std::endl;
    current = print_point_list(manager);
    std::cout << "Neighborhood Structure after iteration " << k << std::endl;
    trace << "{point}[size] -> {neighborhood}\n";
    int total = 0;
    for (int p : current.indices) {
      print_point(trace, p, manager);
      trace << "[" << S_SET[p].size << "] ";
      print_set_elements(trace, S_SET[p].subsumed, manager);
      trace << "\t -> ";
      print_neighbourhood(trace, p, manager);
      trace << std::endl;
      total += S_SET[p].size;
    }
    std::cout << "{sets}[total] = " << total << std::endl;
    manager.make_set_empty(pass_subsumed);
    PASSES_COMPLETED = k;
  }
  return current;
}

template <class T>
void print_final_report(const point_list& current, setlib::setmanager<T>& manager) {
  std::cout << "\nFinal reduced network\n" << current.count << " points/nodes\n";
  std::cout << "{point}[size] -> {neighborhood}\n";
  int directed_edges = 0;
  for (int p : current.indices) {
    print_point(std::cout, p, manager);
    std::cout << "[" << S_SET[p].size << "]"
              << " -> ";
    print_neighbourhood(std::cout, p, manager);
    std::cout << std::endl;
    directed_edges += manager.get_set_cardinality(POINT[p].NBHD);
  }
  std::cout << directed_edges << " directed edges in reduced network\n";
  std::cout << "\n{point}[size] -> {subsumed points}\n";
  for (int p : current.indices) {
    print_point(std::cout, p, manager);
    std::cout << "[" << S_SET[p].size << "]"
              << " -> ";
    print_set_elements(std::cout, S_SET[p].subsumed, manager);
    std::cout << std::endl;
  }
}

#endif
