// Flat tables from keys to set slots for the collection index: no node per
// entry, and nothing to allocate again for the next start point.
#ifndef NETCYCLES_SLOT_TABLES_H
#define NETCYCLES_SLOT_TABLES_H

#include <cstddef>
#include <cstdint>
#include <vector>

// A multimap from 64-bit hashes to slots, by linear probing. Removal
// shifts later entries back, so no tombstones build up.
class hash_slots {
 public:
  void insert(std::uint64_t hash, int slot) {
    if (2 * (count + 1) > table.size()) grow();
    place(entry{hash, slot});
    ++count;
  }

  void erase(std::uint64_t hash, int slot) {
    if (count == 0) return;
    std::size_t i = home(hash);
    while (table[i].slot >= 0 && !(table[i].hash == hash && table[i].slot == slot))
      i = (i + 1) & mask;
    if (table[i].slot < 0) return;
    --count;
    for (std::size_t j = (i + 1) & mask; table[j].slot >= 0; j = (j + 1) & mask) {
      // An entry may move back to i only if i lies between its home and j.
      if (((j - home(table[j].hash)) & mask) >= ((j - i) & mask)) {
        table[i] = table[j];
        i = j;
      }
    }
    table[i].slot = -1;
  }

  // Calls visit(slot) for each slot under `hash` until it returns true.
  template <class Visit>
  bool any_of(std::uint64_t hash, Visit visit) const {
    if (count == 0) return false;
    for (std::size_t i = home(hash); table[i].slot >= 0; i = (i + 1) & mask)
      if (table[i].hash == hash && visit(table[i].slot)) return true;
    return false;
  }

 private:
  struct entry {
    std::uint64_t hash;
    int slot;  // -1: empty
  };

  std::size_t home(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;
  }

  void place(entry e) {
    std::size_t i = home(e.hash);
    while (table[i].slot >= 0) i = (i + 1) & mask;
    table[i] = e;
  }

  void grow() {
    std::vector<entry> old(table.size() < 16 ? 32 : 2 * table.size(), entry{0, -1});
    old.swap(table);
    mask = table.size() - 1;
    for (const entry& e : old)
      if (e.slot >= 0) place(e);
  }

  std::vector<entry> table;
  std::size_t mask = 0;
  std::size_t count = 0;
};

// Members as their slots with a 64-bit summary of their points, the
// summaries in an array of their own: a scan for summaries that hold, or lie
// inside, a given one reads 8 bytes a member and tests four at a time.
// Every slot knows its place in the list (in `place`, shared by lists that
// hold each slot at most once), so that it leaves in constant time.
class member_list {
 public:
  void add(std::uint64_t summary, int slot, std::vector<int>& place) {
    place[static_cast<std::size_t>(slot)] = static_cast<int>(slots.size());
    summaries.push_back(summary);
    slots.push_back(slot);
  }
  void drop(int slot, std::vector<int>& place) {
    const std::size_t at = static_cast<std::size_t>(place[static_cast<std::size_t>(slot)]);
    summaries[at] = summaries.back();
    slots[at] = slots.back();
    place[static_cast<std::size_t>(slots[at])] = static_cast<int>(at);
    summaries.pop_back();
    slots.pop_back();
  }
  void clear() {
    summaries.clear();
    slots.clear();
  }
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

// Lists of members by a nonzero 64-bit key, each key's lists numbered in
// the order the keys came. `reset` empties every list for the next start
// point.
class keyed_lists {
 public:
  struct lists {
    member_list all;
    member_list chorded;
  };

  // The number of the key's lists, -1 if it has none.
  int find(std::uint64_t key) const {
    if (used == 0) return -1;
    for (std::size_t i = home(key); keys[i] != 0; i = (i + 1) & mask)
      if (keys[i] == key) return numbers[i];
    return -1;
  }

  int find_or_add(std::uint64_t key) {
    const int found = find(key);
    if (found >= 0) return found;
    if (2 * (used + 1) > keys.size()) grow();
    std::size_t i = home(key);
    while (keys[i] != 0) i = (i + 1) & mask;
    keys[i] = key;
    numbers[i] = static_cast<int>(used);
    taken.push_back(i);
    if (used == pool.size()) pool.emplace_back();
    ++used;
    return numbers[i];
  }

  lists& at(int number) { return pool[static_cast<std::size_t>(number)]; }

  // Calls each(slot) for every slot in the lists `all`, then empties them.
  template <class Each>
  void reset(Each each) {
    for (std::size_t k = 0; k < used; ++k) {
      for (int slot : pool[k].all.members()) each(slot);
      pool[k].all.clear();
      pool[k].chorded.clear();
    }
    for (std::size_t i : taken) keys[i] = 0;
    taken.clear();
    used = 0;
  }

 private:
  std::size_t home(std::uint64_t key) const {
    return static_cast<std::size_t>(key * 0x9e3779b97f4a7c15ull >> 20) & mask;
  }

  void grow() {
    std::vector<std::uint64_t> old_keys(keys.size() < 8 ? 16 : 2 * keys.size(), 0);
    std::vector<int> old_numbers(old_keys.size(), -1);
    old_keys.swap(keys);
    old_numbers.swap(numbers);
    mask = keys.size() - 1;
    taken.clear();
    for (std::size_t k = 0; k < old_keys.size(); ++k) {
      if (old_keys[k] == 0) continue;
      std::size_t i = home(old_keys[k]);
      while (keys[i] != 0) i = (i + 1) & mask;
      keys[i] = old_keys[k];
      numbers[i] = old_numbers[k];
      taken.push_back(i);
    }
  }

  std::vector<std::uint64_t> keys;  // 0: empty
  std::vector<int> numbers;
  std::vector<std::size_t> taken;  // positions of the keys in use
  std::vector<lists> pool;  // kept between start points
  std::size_t used = 0;
  std::size_t mask = 0;
};

#endif
