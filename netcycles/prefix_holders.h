// The members that hold each prefix of the last path offered, so that the
// members holding the next one are found from the longest prefix the two
// share. A depth-first search offers its paths in order: most share all
// but their last few points with the one before, and few members hold a
// long prefix, so each offer looks again at few members.
//
// Each member is listed once, under its reach: the last position k with
// path[0] to path[k] all in it. Only the members that reach the shared
// prefix's end can reach further on the next path. A member dropped stays
// listed, marked stale by its slot's generation, until its list is read
// or compacted.
#ifndef NETCYCLES_PREFIX_HOLDERS_H
#define NETCYCLES_PREFIX_HOLDERS_H

#include <cstddef>
#include <vector>

class prefix_holders {
 public:
  // Forgets every member and path, for the next start point.
  void clear() {
    for (std::vector<entry>& list : by_reach) list.clear();
    for (std::size_t& size : compacted) size = 0;
    depth = 0;
  }
  // The same, and the lists give their room back.
  void release() {
    for (std::vector<entry>& list : by_reach) std::vector<entry>().swap(list);
    std::vector<entry>().swap(scratch);
    clear();
  }

  // Makes the reaches those on path[0..size); holds(slot, point) says
  // whether the member in `slot` holds `point`. Then calls visit(slot) for
  // each member that holds the whole path.
  template <class Holds, class Visit>
  void follow(const int* path, int size, Holds holds, Visit visit) {
    if (by_reach.size() < static_cast<std::size_t>(size)) {
      by_reach.resize(static_cast<std::size_t>(size));
      compacted.resize(by_reach.size(), 0);
      points.resize(by_reach.size(), -1);
    }
    // The points up to position `kept` stay (the start always does); a
    // member that stopped short of it still stops where it did.
    int kept = 0;
    while (kept + 1 < depth && kept + 1 < size && points[kept + 1] == path[kept + 1]) ++kept;
    std::vector<entry>& moving = scratch;
    moving.clear();
    for (int k = kept; k < depth; ++k) {
      std::vector<entry>& list = by_reach[static_cast<std::size_t>(k)];
      for (const entry& e : list)
        if (current(e)) moving.push_back(e);
      list.clear();
      compacted[static_cast<std::size_t>(k)] = 0;
    }
    for (int k = kept + 1; k < size; ++k) points[k] = path[k];
    for (const entry& e : moving) {
      int reach = kept;
      while (reach + 1 < size && holds(e.slot, path[reach + 1])) ++reach;
      list_under(reach, e);
    }
    depth = size;
    for (const entry& e : by_reach[static_cast<std::size_t>(size) - 1])
      if (current(e)) visit(e.slot);
  }

  // Adds the member in `slot`, which holds the whole path last followed.
  void add(int slot) {
    if (static_cast<std::size_t>(slot) >= generation.size())
      generation.resize(static_cast<std::size_t>(slot) * 2 + 16, 0);
    if (depth == 0) {
      if (by_reach.empty()) {
        by_reach.resize(1);
        compacted.resize(1, 0);
        points.resize(1, -1);
      }
      depth = 1;
    }
    list_under(depth - 1, entry{slot, generation[static_cast<std::size_t>(slot)]});
  }

  // Drops the member in `slot`; its entries go stale.
  void drop(int slot) {
    if (static_cast<std::size_t>(slot) >= generation.size()) return;
    ++generation[static_cast<std::size_t>(slot)];
    // Long before a generation comes round again, no stale entry is left
    // that could seem current.
    if (++drops_since_sweep == kSweepAfter) {
      for (int k = 0; k < static_cast<int>(by_reach.size()); ++k) compact(k);
      drops_since_sweep = 0;
    }
  }

 private:
  struct entry {
    int slot;
    unsigned generation;
  };
  bool current(const entry& e) const {
    return generation[static_cast<std::size_t>(e.slot)] == e.generation;
  }
  void list_under(int reach, const entry& e) {
    std::vector<entry>& list = by_reach[static_cast<std::size_t>(reach)];
    list.push_back(e);
    // A list that keeps growing without being read is cleared of stale
    // entries now and then: it stays within twice its live entries.
    if (list.size() >= 2 * compacted[static_cast<std::size_t>(reach)] + 16) compact(reach);
  }
  void compact(int k) {
    std::vector<entry>& list = by_reach[static_cast<std::size_t>(k)];
    std::size_t live = 0;
    for (const entry& e : list)
      if (current(e)) list[live++] = e;
    list.resize(live);
    compacted[static_cast<std::size_t>(k)] = live;
  }

  std::vector<std::vector<entry>> by_reach;
  std::vector<std::size_t> compacted;  // each list's size when last cleared of stale entries
  std::vector<int> points;             // of the path last followed, by position
  int depth = 0;                       // its number of points
  std::vector<unsigned> generation;    // by slot, one more at each drop
  static constexpr unsigned kSweepAfter = 1u << 30;
  unsigned drops_since_sweep = 0;
  std::vector<entry> scratch;
};

#endif
