// The fast pass's copy of the network: neighbour lists in ascending element
// index, kept equal to the NBHD sets.
#ifndef NETREDUCE_NEIGHBOUR_LISTS_H
#define NETREDUCE_NEIGHBOUR_LISTS_H

#include <algorithm>
#include <vector>

#include "network/points.h"
#include "setlib/setmanager.h"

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
  int point_of_name_slot(int slot) const { return name_slots[slot]; }
  // Whether the fast pass has built the lists (the literal pass never does).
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

// The one copy, which the fast pass keeps from pass to pass.
inline neighbour_lists& reduction_neighbours() {
  static neighbour_lists lists;
  return lists;
}

#endif
