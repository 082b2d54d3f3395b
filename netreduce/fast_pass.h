// The subsumption pass without temporary sets. The closure of one point x
// is x and every neighbour whose neighbours all lie in x's closed
// neighbourhood, so marking that neighbourhood and scanning neighbour lists
// gives the same set; the temporaries of the literal pass show nowhere in
// the outputs.
#ifndef NETREDUCE_FAST_PASS_H
#define NETREDUCE_FAST_PASS_H

#include <algorithm>
#include <vector>

#include "netreduce/subsumption.h"
#include "network/paths.h"
#include "network/points.h"
#include "network/set_printer.h"
#include "network/streams.h"
#include "setlib/setmanager.h"

// Neighbour lists in ascending element index, kept equal to the NBHD sets.
class neighbour_lists {
 public:
  template <class T>
  void build(setlib::setmanager<T>& manager) {
    const int n = manager.get_universe_size();
    lists.assign(static_cast<std::size_t>(n), {});
    marks.assign(static_cast<std::size_t>(n), 0);
    name_slots.clear();
    for (int i = 0; i < n; ++i) {
      manager.for_each_index(POINT[i].NBHD, [&](int j) { lists[i].push_back(j); });
      const std::size_t slot = static_cast<std::size_t>(POINT[i].name.slot);
      if (name_slots.size() <= slot) name_slots.resize(slot + 1, -1);
      name_slots[slot] = i;
    }
    built = true;
  }
  // The point whose `name` set is in `slot`.
  int point_of_name_slot(int slot) const { return name_slots[static_cast<std::size_t>(slot)]; }
  bool ready() const { return built; }
  const std::vector<int>& of(int i) const { return lists[i]; }

  void remove(int from, int point) {
    std::vector<int>& list = lists[from];
    const auto at = std::lower_bound(list.begin(), list.end(), point);
    if (at != list.end() && *at == point) list.erase(at);
  }
  void clear(int point) { lists[point].clear(); }

  // Ascending list of x and its neighbours whose neighbours all lie in x's
  // closed neighbourhood; `dominated[k]` tells it for the k-th neighbour.
  void closure(int x, std::vector<int>& members, std::vector<char>& dominated) {
    ++stamp;
    marks[x] = stamp;
    for (int y : lists[x]) marks[y] = stamp;
    members.clear();
    dominated.clear();
    bool x_placed = false;
    for (int y : lists[x]) {
      bool inside = true;
      for (int z : lists[y])
        if (marks[z] != stamp) {
          inside = false;
          break;
        }
      dominated.push_back(inside);
      if (!x_placed && y > x) {
        members.push_back(x);
        x_placed = true;
      }
      if (inside) members.push_back(y);
    }
    if (!x_placed) members.push_back(x);
  }

 private:
  std::vector<std::vector<int>> lists;
  std::vector<int> name_slots;
  std::vector<unsigned> marks;
  unsigned stamp = 0;
  bool built = false;
};

inline neighbour_lists& reduction_neighbours() {
  static neighbour_lists lists;
  return lists;
}

// Writes the NBHD set of point p, from the lists once they are built.
template <class T>
void print_neighbourhood(std::ostream& out, int p, setlib::setmanager<T>& manager) {
  const neighbour_lists& adjacency = reduction_neighbours();
  if (LITERAL_PATHS || !adjacency.ready()) {
    print_set_elements(out, POINT[p].NBHD, manager);
    return;
  }
  print_index_list(out, adjacency.of(p), static_cast<int>(adjacency.of(p).size()), manager);
}

template <class T>
int delete_subsumed_elements_fast(setlib::setid pass_subsumed, setlib::setmanager<T>& manager) {
  neighbour_lists& adjacency = reduction_neighbours();
  if (!adjacency.ready()) adjacency.build(manager);
  int deleted = 0;
  trace << "In 'delete_subsumed_elements' \n";
  setlib::setid* singletons = nullptr;
  const int count = manager.get_col_setids(singletons, SINGLETONS);
  std::vector<int> closure;
  std::vector<char> dominated;
  std::vector<int> neighbours;
  std::vector<int> subsumed;
  for (int k = 0; k < count; ++k) {
    const int x = adjacency.point_of_name_slot(singletons[k].slot);
    adjacency.closure(x, closure, dominated);
    neighbours = adjacency.of(x);
    for (std::size_t j = 0; j < neighbours.size(); ++j) {
      if (!dominated[j]) continue;
      const int y = neighbours[j];
      print_point(trace, y, POINT[y].name, manager);
      trace << ".NBHD = ";
      print_index_list(trace, adjacency.of(y), static_cast<int>(adjacency.of(y).size()), manager);
      trace << " is subsumed by ";
      print_point(trace, x, POINT[x].name, manager);
      trace << ".cl = ";
      print_index_list(trace, closure, static_cast<int>(closure.size()), manager);
      trace << std::endl;

      manager.add_index_to_set(y, pass_subsumed);
      S_SET[x].size += S_SET[y].size;
      subsumed.clear();
      manager.for_each_index(S_SET[y].subsumed, [&](int i) { subsumed.push_back(i); });
      for (int i : subsumed) manager.add_index_to_set(i, S_SET[x].subsumed);
      print_point(trace, x, POINT[x].name, manager);
      trace << ".subsumed = ";
      print_set_elements(trace, S_SET[x].subsumed, manager);
      trace << std::endl;

      manager.remove_index_from_set(y, POINT[x].NBHD);
      manager.remove_index_from_set(x, POINT[y].NBHD);
      adjacency.remove(x, y);
      adjacency.remove(y, x);
      for (int z : adjacency.of(y)) {
        manager.remove_index_from_set(z, POINT[y].NBHD);
        manager.remove_index_from_set(y, POINT[z].NBHD);
        adjacency.remove(z, y);
      }
      adjacency.clear(y);
      manager.remove_index_from_set(y, ALL_POINTS);
      manager.remove_setid_from_col(POINT[y].name, SINGLETONS);
      ++deleted;
    }
  }
  delete[] singletons;
  return deleted;
}

#endif
