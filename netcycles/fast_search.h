// The chordless cycle search without a set operation per step: neighbour
// lists taken once, path membership in flag arrays, an explicit stack, and
// the collection index of cycle_index.h. Every set is created and destroyed
// in the same order as by the literal search, so slots, the census order
// and every line stay the same.
#ifndef NETCYCLES_FAST_SEARCH_H
#define NETCYCLES_FAST_SEARCH_H

#include <algorithm>
#include <iostream>
#include <vector>

#include "netcycles/cycle_index.h"
#include "netcycles/physical_length.h"
#include "network/points.h"
#include "network/set_printer.h"
#include "network/streams.h"
#include "setlib/setmanager.h"

template <class T>
void write_limit_lines(int depth, setlib::setmanager<T>& manager) {
  static std::vector<int> points;
  points.assign(CYCLE_SEQ + 1, CYCLE_SEQ + depth + 1);
  std::sort(points.begin(), points.end());
  trace << "Exceeded MAX_LENGTH  = " << MAX_LENGTH << std::endl;
  trace << "cycle_prefix = ";
  print_index_list(trace, points, depth, manager);
  trace << std::endl;
}

// Follows every path from the start point s through its neighbour at
// position 2, as the literal recursion does.
template <class T>
void search_from_second_point(int s, const compact_adjacency& graph,
                              const std::vector<char>& processed, std::vector<char>& on_path,
                              cycle_index& index, setlib::setmanager<T>& manager) {
  static const int* scan[MAX_LENGTH + 2];
  int depth = 2;
  scan[2] = graph.begin(CYCLE_SEQ[2]);
  while (depth >= 2) {
    const int last = CYCLE_SEQ[depth];
    bool scan_ends = scan[depth] == graph.end(last);
    if (!scan_ends) {
      const int w = *scan[depth]++;
      if (processed[w]) continue;
      if (w == s) {
        if (depth <= 2) continue;
        // Of the path, only the point at position 2 can be processed.
        if (!processed[CYCLE_SEQ[2]]) {
          const setlib::setid cycle = manager.create_set();
          for (int k = 1; k <= depth; ++k) manager.add_index_to_set(CYCLE_SEQ[k], cycle);
          index.offer(cycle, CYCLE_SEQ + 1, depth, manager);
        }
        scan_ends = true;
      } else if (w == CYCLE_SEQ[depth - 1]) {
        continue;
      } else if (on_path[w]) {
        scan_ends = true;  // w is a chord end
      } else {
        CYCLE_SEQ[depth + 1] = w;
        if (depth + 1 > MAX_LENGTH) {
          write_limit_lines(depth + 1, manager);
          continue;
        }
        on_path[w] = 1;
        ++depth;
        scan[depth] = graph.begin(w);
        continue;
      }
    }
    on_path[last] = 0;
    --depth;
  }
}

template <class T>
int chordless_cycles_fast(setlib::setid points, int* length, setlib::setmanager<T>& manager) {
  const int n = manager.get_universe_size();
  compact_adjacency graph;
  graph.build(manager, n, [](int v) { return POINT[v].NBHD; });
  std::vector<char> processed(static_cast<std::size_t>(n), 0);
  std::vector<char> on_path(static_cast<std::size_t>(n), 0);
  cycle_index index(graph, n);
  std::vector<int> starts;
  manager.for_each_index(points, [&](int s) { starts.push_back(s); });

  for (int s : starts) {
    CYCLE_LENGTH = 1;
    CYCLE_SEQ[1] = s;
    S_SET[s] = manager.create_col();
    index.reset(S_SET[s]);
    // The path set itself is never read here, but it takes its set slot.
    const setlib::setid cycle_prefix = manager.create_set();
    manager.add_index_to_set(s, cycle_prefix);
    trace << "BEGIN cycle from ";
    print_point(trace, s, POINT[s].name, manager);
    trace << std::endl;
    std::cout << "BEGIN cycle from ";
    print_point(std::cout, s, POINT[s].name, manager);
    std::cout << std::endl;
    on_path[s] = 1;
    for (const int* u = graph.begin(s); u != graph.end(s); ++u) {
      CYCLE_SEQ[2] = *u;
      on_path[*u] = 1;
      search_from_second_point(s, graph, processed, on_path, index, manager);
    }
    on_path[s] = 0;
    CYCLE_LENGTH = 1;
    processed[s] = 1;
    manager.add_index_to_set(s, PROCESSED_NODES);
  }

  int largest = 0;
  for (int s : starts) {
    setlib::setid* cycles = nullptr;
    const int kept = manager.get_col_setids(cycles, S_SET[s]);
    for (int j = 0; j < kept; ++j) {
      const int size = manager.get_set_cardinality(cycles[j]);
      if (size > largest) largest = size;
      ++length[size];
      calculate_length(size, cycles[j], manager);
    }
    delete[] cycles;
    manager.destroy_col(S_SET[s]);
  }
  return largest;
}

#endif
