// The members that hold each prefix of the last path offered, so that the
// members holding the next one are found from the longest prefix the two
// share. A depth-first search offers its paths in order: most share all
// but their last few points with the one before, and few members hold a
// long prefix, so each offer filters short lists only.
//
// Level k lists the members that hold path[0] to path[k]. A member dropped stays
// in the lists, marked stale by its slot's generation, until a level is
// filtered or compacted.
#ifndef NETCYCLES_PREFIX_HOLDERS_H
#define NETCYCLES_PREFIX_HOLDERS_H

#include <cstddef>
#include <vector>

class prefix_holders {
 public:
  // Forgets every member and path, for the next start point.
  void clear() {
    for (std::vector<entry>& level : levels) level.clear();
    for (std::size_t& size : compacted) size = 0;
    depth = 0;
  }

  // Makes the levels those of path[0..size); holds(slot, point) says
  // whether the member in `slot` holds `point`. Then calls visit(slot) for
  // each member that holds the whole path.
  template <class Holds, class Visit>
  void follow(const int* path, int size, Holds holds, Visit visit) {
    if (levels.size() < static_cast<std::size_t>(size)) {
      levels.resize(static_cast<std::size_t>(size));
      compacted.resize(levels.size(), 0);
      points.resize(levels.size(), -1);
    }
    // Levels 0 .. kept stay: their prefixes are the new path's too. Level 0
    // (the start point alone) always stays.
    int kept = 0;
    while (kept + 1 < depth && kept + 1 < size && points[kept + 1] == path[kept + 1]) ++kept;
    for (int k = kept + 1; k < size; ++k) {
      std::vector<entry>& from = levels[static_cast<std::size_t>(k) - 1];
      std::vector<entry>& to = levels[static_cast<std::size_t>(k)];
      to.clear();
      points[k] = path[k];
      // Stale entries leave the list that is read.
      std::size_t live = 0;
      for (const entry& e : from) {
        if (!current(e)) continue;
        from[live++] = e;
        if (holds(e.slot, path[k])) to.push_back(e);
      }
      from.resize(live);
      compacted[static_cast<std::size_t>(k) - 1] = live;
      compacted[static_cast<std::size_t>(k)] = to.size();
    }
    depth = size;
    for (const entry& e : levels[static_cast<std::size_t>(size) - 1])
      if (current(e)) visit(e.slot);
  }

  // Adds the member in `slot`, which holds the whole path last followed.
  void add(int slot) {
    if (static_cast<std::size_t>(slot) >= generation.size())
      generation.resize(static_cast<std::size_t>(slot) * 2 + 16, 0);
    const entry e{slot, generation[static_cast<std::size_t>(slot)]};
    if (depth == 0) depth = 1;
    for (int k = 0; k < depth; ++k) {
      std::vector<entry>& level = levels[static_cast<std::size_t>(k)];
      level.push_back(e);
      // A level that keeps growing without being read is cleared of stale
      // entries now and then: it stays within twice its live entries.
      if (level.size() >= 2 * compacted[static_cast<std::size_t>(k)] + 16) compact(k);
    }
  }

  // Drops the member in `slot`; its entries go stale.
  void drop(int slot) {
    if (static_cast<std::size_t>(slot) >= generation.size()) return;
    ++generation[static_cast<std::size_t>(slot)];
    // Long before a generation comes round again, no stale entry is left
    // that could seem current.
    if (++drops_since_sweep == kSweepAfter) {
      for (int k = 0; k < static_cast<int>(levels.size()); ++k) compact(k);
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
  void compact(int k) {
    std::vector<entry>& level = levels[static_cast<std::size_t>(k)];
    std::size_t live = 0;
    for (const entry& e : level)
      if (current(e)) level[live++] = e;
    level.resize(live);
    compacted[static_cast<std::size_t>(k)] = live;
  }

  std::vector<std::vector<entry>> levels;
  std::vector<std::size_t> compacted;  // each level's size when last cleared of stale entries
  std::vector<int> points;             // of the path last followed, by position
  int depth = 0;                       // its number of points
  std::vector<unsigned> generation;    // by slot, one more at each drop
  static constexpr unsigned kSweepAfter = 1u << 30;
  unsigned drops_since_sweep = 0;
};

#endif
