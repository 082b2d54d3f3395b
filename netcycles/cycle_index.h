// Finds, for a cycle offered to a start point's collection, the members that
// contain it and whether a member lies inside it, without comparing it with
// every member.
//
// Every offered cycle is the point set of a closed search path whose start
// point s has exactly two neighbours in it: the path's second and last
// points (any other path point linked to s would have closed the path
// itself). So:
// - a chordless member (its points induce just the cycle) neither contains
//   another cycle nor lies inside one, except for an equal set;
// - whatever lies inside an offered cycle c and is chordless is an induced
//   path between c's two neighbours of s, closed through s.
// Equal sets are found by a hash of the points, chorded members are few and
// kept in a list, and the chordless members inside a chorded c are found by
// listing the induced paths of c. A listing that grows too long gives way to
// the plain comparison with every member, so the answer is always exact.
#ifndef NETCYCLES_CYCLE_INDEX_H
#define NETCYCLES_CYCLE_INDEX_H

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "setlib/setmanager.h"

// Neighbour lists in ascending element index, one contiguous array.
struct compact_adjacency {
  std::vector<int> offsets;  // neighbours of v: targets[offsets[v] .. offsets[v + 1])
  std::vector<int> targets;

  template <class T, class NbhdOf>
  void build(setlib::setmanager<T>& manager, int n, NbhdOf nbhd_of) {
    offsets.assign(static_cast<std::size_t>(n) + 1, 0);
    targets.clear();
    for (int v = 0; v < n; ++v) {
      manager.for_each_index(nbhd_of(v), [&](int w) { targets.push_back(w); });
      offsets[static_cast<std::size_t>(v) + 1] = static_cast<int>(targets.size());
    }
  }
  const int* begin(int v) const { return targets.data() + offsets[static_cast<std::size_t>(v)]; }
  const int* end(int v) const { return targets.data() + offsets[static_cast<std::size_t>(v) + 1]; }
};

class cycle_index {
 public:
  explicit cycle_index(const compact_adjacency& graph, int points)
      : adjacency(graph), in_cycle(static_cast<std::size_t>(points), 0),
        path_links(static_cast<std::size_t>(points), 0),
        on_route(static_cast<std::size_t>(points), 0) {}

  // Starts the collection of a new start point.
  void reset(setlib::colid collection) {
    cycles = collection;
    by_hash.clear();
    chorded.clear();
    member_count = 0;
  }

  // Offers the cycle set `cycle`, whose points are path[0..size) with the
  // start point first, and takes it over, with the outcome of the plain
  // comparison with every member in ascending slot.
  template <class T>
  void offer(setlib::setid cycle, const int* path, int size, setlib::setmanager<T>& manager) {
    const std::uint64_t hash = hash_of(path, size);
    for (int k = 0; k < size; ++k) in_cycle[path[k]] = 1;
    const bool has_chord = count_links(path, size) != size;

    // Members that contain the cycle: an equal one, or chorded ones.
    std::vector<int>& containing = scratch_slots;
    containing.clear();
    const auto equal = find_equal(cycle, hash, manager);
    if (equal >= 0) containing.push_back(equal);
    for (int slot : chorded)
      if (slot != equal && manager.is_subset(cycle, id(slot, manager)) == 1)
        containing.push_back(slot);

    bool keep = true;
    if (!containing.empty()) {
      std::sort(containing.begin(), containing.end());
      for (int slot : containing) {
        const setlib::setid member = id(slot, manager);
        manager.remove_setid_from_col(member, cycles);
        manager.destroy_set(member);
        forget(slot);
      }
    } else if (has_chord && holds_member_inside(cycle, path, size, manager)) {
      keep = false;
    }
    for (int k = 0; k < size; ++k) in_cycle[path[k]] = 0;

    if (!keep) {
      manager.destroy_set(cycle);
      return;
    }
    manager.add_to_col(cycle, cycles);
    remember(cycle.slot, hash, has_chord);
  }

 private:
  template <class T>
  setlib::setid id(int slot, setlib::setmanager<T>& manager) const {
    return setlib::setid{slot, manager.get_univ_id()};
  }

  static std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  }
  // Independent of the order of the points.
  static std::uint64_t hash_of(const int* points, int size) {
    std::uint64_t sum = 0;
    for (int k = 0; k < size; ++k) sum += mix(static_cast<std::uint64_t>(points[k]));
    return sum;
  }

  // Links between points of the cycle (those marked in in_cycle).
  int count_links(const int* path, int size) const {
    int ends = 0;
    for (int k = 0; k < size; ++k)
      for (const int* w = adjacency.begin(path[k]); w != adjacency.end(path[k]); ++w)
        ends += in_cycle[*w];
    return ends / 2;
  }

  template <class T>
  int find_equal(setlib::setid cycle, std::uint64_t hash, setlib::setmanager<T>& manager) const {
    const auto range = by_hash.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
      if (manager.are_sets_equal(cycle, id(it->second, manager)) == 1) return it->second;
    return -1;
  }

  void remember(int slot, std::uint64_t hash, bool has_chord) {
    by_hash.emplace(hash, slot);
    if (static_cast<std::size_t>(slot) >= hash_of_slot.size())
      hash_of_slot.resize(static_cast<std::size_t>(slot) * 2 + 16);
    hash_of_slot[static_cast<std::size_t>(slot)] = hash;
    if (has_chord) chorded.insert(slot);
    ++member_count;
  }

  void forget(int slot) {
    const auto range = by_hash.equal_range(hash_of_slot[static_cast<std::size_t>(slot)]);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == slot) {
        by_hash.erase(it);
        break;
      }
    chorded.erase(slot);
    --member_count;
  }

  // Whether a member lies strictly inside the chorded cycle: a chorded
  // member, or a chordless one, which is an induced path between the two
  // neighbours of the start point in the cycle, closed through the start.
  template <class T>
  bool holds_member_inside(setlib::setid cycle, const int* path, int size,
                           setlib::setmanager<T>& manager) {
    for (int slot : chorded)
      if (manager.is_subset(id(slot, manager), cycle) == 1) return true;
    const int budget = std::max(4096, 2 * member_count);
    int steps = 0;
    const int found = find_induced_path(path, size, manager, budget, steps);
    if (found >= 0) return found == 1;
    // Too many induced paths to list: compare with every member instead.
    setlib::setid* members = nullptr;
    const int count = manager.get_col_setids(members, cycles);
    bool inside = false;
    for (int k = 0; k < count && !inside; ++k)
      inside = manager.is_subset(members[k], cycle) == 1;
    delete[] members;
    return inside;
  }

  // Lists the induced paths from path[1] to path[size - 1] among the
  // cycle's points other than the start, and looks each closed cycle up
  // among the members. 1 found, 0 none, -1 over budget.
  template <class T>
  int find_induced_path(const int* path, int size, setlib::setmanager<T>& manager, int budget,
                        int& steps) {
    const int start = path[0];
    const int from = path[1];
    const int to = path[size - 1];
    in_cycle[start] = 0;
    std::vector<int>& route = scratch_route;
    std::vector<const int*>& next = scratch_next;
    route.assign(1, from);
    next.assign(1, adjacency.begin(from));
    touch(from, +1);
    int result = 0;
    while (!route.empty() && result == 0) {
      const int last = route.back();
      const int*& w = next.back();
      if (w == adjacency.end(last)) {
        touch(last, -1);
        route.pop_back();
        next.pop_back();
        continue;
      }
      const int u = *w++;
      // u may join when it lies on the cycle, off the route, and is linked
      // to no route point but the last one.
      if (!in_cycle[u] || path_links[u] != 1 || on_route[u]) continue;
      if (++steps > budget) {
        result = -1;
        break;
      }
      if (u == to) {
        if (closes_a_member(route, to, start, manager)) result = 1;
        continue;
      }
      route.push_back(u);
      next.push_back(adjacency.begin(u));
      touch(u, +1);
    }
    while (!route.empty()) {
      touch(route.back(), -1);
      route.pop_back();
    }
    in_cycle[start] = 1;
    return result;
  }

  // Puts v on the route (+1) or takes it off (-1), counting for every point
  // its links to route points.
  void touch(int v, int delta) {
    on_route[v] = delta > 0;
    for (const int* w = adjacency.begin(v); w != adjacency.end(v); ++w) path_links[*w] += delta;
  }

  template <class T>
  bool closes_a_member(const std::vector<int>& route, int to, int start,
                       setlib::setmanager<T>& manager) {
    std::uint64_t hash = mix(static_cast<std::uint64_t>(start)) + mix(static_cast<std::uint64_t>(to));
    for (int v : route) hash += mix(static_cast<std::uint64_t>(v));
    const auto range = by_hash.equal_range(hash);
    if (range.first == range.second) return false;
    std::vector<int>& points = scratch_points;
    points.assign(route.begin(), route.end());
    points.push_back(to);
    points.push_back(start);
    std::sort(points.begin(), points.end());
    for (auto it = range.first; it != range.second; ++it) {
      const setlib::setid member = id(it->second, manager);
      if (manager.get_set_cardinality(member) != static_cast<int>(points.size())) continue;
      bool same = true;
      for (int v : points)
        if (manager.is_index_in_set(v, member) != 1) {
          same = false;
          break;
        }
      if (same) return true;
    }
    return false;
  }

  const compact_adjacency& adjacency;
  setlib::colid cycles{-1, -1};
  std::unordered_multimap<std::uint64_t, int> by_hash;
  std::vector<std::uint64_t> hash_of_slot;
  std::set<int> chorded;
  int member_count = 0;
  std::vector<char> in_cycle;
  std::vector<int> path_links;
  std::vector<char> on_route;
  std::vector<int> scratch_slots;
  std::vector<int> scratch_route;
  std::vector<const int*> scratch_next;
  std::vector<int> scratch_points;
};

#endif
