// The table of kept cycles that --cycles asks for: one CSV row per cycle,
// in census order, with its points in ring order.
#ifndef NETCYCLES_CYCLE_TABLE_H
#define NETCYCLES_CYCLE_TABLE_H

#include <string>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "network/output_file.h"
#include "network/points.h"
#include "setlib/setmanager.h"

// A name as one CSV field: quoted when it holds a comma or a quote, which
// names may; names never hold white space or line breaks.
std::string csv_field(const std::string& text);

// The points of a chordless cycle in ring order, from `start`, going first
// to its ring neighbour of lower element index. `members` are the cycle's
// points, `in_cycle` marks them; each point costs one scan of its
// neighbour list.
std::vector<int> ring_order(int start, const std::vector<int>& members,
                            const compact_adjacency& graph, std::vector<char>& in_cycle);

class cycle_table {
 public:
  // Creates or empties the file and writes the header row.
  void open(const std::string& path);
  output_file& file() { return out; }

  // Takes the names and the neighbour lists once the network is read.
  template <class T>
  void prepare(setlib::setmanager<T>& manager) {
    const int n = manager.get_universe_size();
    names.clear();
    for (int i = 0; i < n; ++i) names.push_back(manager.element_at(i));
    graph.build(manager, n, [](int v) { return POINT[v].NBHD; });
    in_cycle.assign(static_cast<std::size_t>(n), 0);
  }

  // One row; `length_line` is the cycle's CYCLE_LENGTHS line, '\n' and all.
  template <class T>
  void write(int start, setlib::setid cycle, const std::string& length_line,
             setlib::setmanager<T>& manager) {
    members.clear();
    manager.for_each_index(cycle, [&](int i) { members.push_back(i); });
    write_row(start, length_line);
  }
  // The same for a cycle given by its points, ascending.
  void write(int start, const int* points, int size, const std::string& length_line) {
    members.assign(points, points + size);
    write_row(start, length_line);
  }

 private:
  void write_row(int start, const std::string& length_line);

  output_file out;
  std::vector<std::string> names;
  compact_adjacency graph;
  std::vector<char> in_cycle;
  std::vector<int> members;
  std::string row;
};

// The table of this run, null without --cycles.
extern cycle_table* CYCLE_TABLE;

#endif
