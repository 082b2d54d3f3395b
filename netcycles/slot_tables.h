// Flat tables from keys to set slots for the collection index: no node per
// entry, and nothing to allocate again for the next start point.
#ifndef NETCYCLES_SLOT_TABLES_H
#define NETCYCLES_SLOT_TABLES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "setlib/open_table.h"

// A multimap from 64-bit hashes to slots. An entry keeps 32 bits of its
// hash, those its place comes from: 8 bytes an entry, where most of a start
// point's entries wait for a cycle's second copy. So a slot found under a
// hash may have been put under another one; callers check what they find.
class hash_slots {
 public:
  // The 32 bits of a hash that an entry keeps: enough to erase it by.
  static std::uint32_t tag(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash ^ (hash >> 29));
  }

  void insert(std::uint64_t hash, int slot) { entries.insert(entry{tag(hash), slot}); }
  // Erases the slot put under a hash of the given tag.
  void erase_tagged(std::uint32_t t, int slot) {
    entries.erase_first(t, [&](const entry& e) { return e.tag == t && e.slot == slot; });
  }

  void clear() { entries.clear(); }
  void release() { entries.release(); }

  void prefetch(std::uint64_t hash) const { entries.prefetch(tag(hash)); }

  // Calls visit(slot) for each slot under `hash` until it returns true.
  template <class Visit>
  bool any_of(std::uint64_t hash, Visit visit) const {
    const std::uint32_t t = tag(hash);
    return entries.any_from(t, [&](const entry& e) { return e.tag == t && visit(e.slot); });
  }

 private:
  struct entry {
    std::uint32_t tag;
    int slot;  // -1: none
  };
  struct entry_traits {
    static entry none() { return entry{0, -1}; }
    static bool is_none(const entry& e) { return e.slot < 0; }
    static std::size_t home(const entry& e) { return e.tag; }
  };

  // Three quarters full: the start point that keeps the most cycles sets
  // the peak of the table, and a probe run still lies in a cache line or two.
  setlib::open_table<entry, entry_traits, 3> entries;
};

// Members as their slots with a 64-bit summary of their points, the
// summaries in an array of their own: a scan for summaries that hold, or lie
// inside, a given one reads 8 bytes a member and tests four at a time.
// Every slot knows its place in the list (in `place`, shared by lists that
// hold each slot at most once), so that it leaves in constant time.
class member_list {
 public:
  void add(std::uint64_t summary, int slot, std::vector<int>& place);
  void drop(int slot, std::vector<int>& place);
  void clear();
  std::size_t size() const { return slots.size(); }
  const std::vector<int>& members() const { return slots; }

  // Calls visit(slot) for the members whose summary holds every bit of
  // `summary`, until one returns true; returns whether one did.
  template <class Visit>
  bool any_holding(std::uint64_t summary, Visit visit) const {
    return any_where([summary](std::uint64_t m) { return (summary & ~m) == 0; }, visit);
  }
  // The same for the members whose summary lies inside `summary`.
  template <class Visit>
  bool any_inside(std::uint64_t summary, Visit visit) const {
    return any_where([summary](std::uint64_t m) { return (m & ~summary) == 0; }, visit);
  }

 private:
  template <class Test, class Visit>
  bool any_where(Test test, Visit visit) const {
    const std::uint64_t* m = summaries.data();
    const std::size_t n = summaries.size();
    std::size_t i = 0;
    // Most summaries fail: four tests without a branch, then a look at
    // the four only when one passed.
    for (; i + 4 <= n; i += 4) {
      const int passed = static_cast<int>(test(m[i])) | static_cast<int>(test(m[i + 1])) |
                         static_cast<int>(test(m[i + 2])) | static_cast<int>(test(m[i + 3]));
      if (passed == 0) continue;
      for (std::size_t j = i; j < i + 4; ++j)
        if (test(m[j]) && visit(slots[j])) return true;
    }
    for (; i < n; ++i)
      if (test(m[i]) && visit(slots[i])) return true;
    return false;
  }

  std::vector<std::uint64_t> summaries;
  std::vector<int> slots;
};

// Lists of members by a 64-bit key, each key's lists numbered in the order
// the keys came. `reset` empties every list for the next start point.
class keyed_lists {
 public:
  struct lists {
    member_list all;
    member_list chorded;
  };

  // The number of the key's lists, -1 if it has none.
  int find(std::uint64_t key) const;
  int find_or_add(std::uint64_t key);

  lists& at(int number) { return pool[number]; }

  // Empties every list, and forgets the keys.
  void reset() {
    for (std::size_t k = 0; k < used; ++k) {
      pool[k].all.clear();
      pool[k].chorded.clear();
    }
    forget_keys();
  }

 private:
  struct entry {
    std::uint64_t key;
    int number;  // -1: none
  };
  // Keys of the start point's neighbour pairs differ in both halves: folded
  // before the multiply, so that the high half moves the home too.
  static std::size_t home(std::uint64_t key) {
    return static_cast<std::size_t>((key ^ (key >> 29)) * 0x9e3779b97f4a7c15ull >> 32);
  }
  struct entry_traits {
    static entry none() { return entry{0, -1}; }
    static bool is_none(const entry& e) { return e.number < 0; }
    static std::size_t home(const entry& e) { return keyed_lists::home(e.key); }
  };
  void forget_keys();

  setlib::open_table<entry, entry_traits> numbers;
  std::vector<std::uint64_t> keys;  // of each number in use
  std::vector<lists> pool;          // kept between start points
  std::size_t used = 0;
};

#endif
