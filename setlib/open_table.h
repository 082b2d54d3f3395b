// A table of plain entries by linear probing, at most `FullQuarters`
// quarters full (half, unless told otherwise), in a power-of-two array.
// Removal shifts later entries back, so no tombstones build up. The
// universe index and the collection index keep their keys in it.
//
// `Traits` says what an entry is:
//   static Entry none();                     // the entry of an unused place
//   static bool is_none(const Entry&);
//   static std::size_t home(const Entry&);   // where its probe run starts, before masking
#ifndef SETLIB_OPEN_TABLE_H
#define SETLIB_OPEN_TABLE_H

#include <cstddef>
#include <vector>

#include "setlib/huge_page_allocator.h"

namespace setlib {

template <class Entry, class Traits, std::size_t FullQuarters = 2>
class open_table {
  static_assert(FullQuarters >= 1 && FullQuarters <= 3, "a table that fills up probes forever");

 public:
  // Adds e; entries may share a key.
  void insert(const Entry& e) {
    if (4 * (count + 1) > FullQuarters * table.size()) grow();
    place(e);
    ++count;
  }

  // Calls visit(entry) for the entries of the probe run from `home`, until
  // one call returns true; returns whether one did.
  template <class Visit>
  bool any_from(std::size_t home, Visit visit) const {
    if (count == 0) return false;
    for (std::size_t i = home & mask; !Traits::is_none(table[i]); i = (i + 1) & mask)
      if (visit(table[i])) return true;
    return false;
  }

  // Fetches the start of the probe run from `home`, ahead of a look-up or
  // an insertion.
  void prefetch(std::size_t home) const {
    if (!table.empty()) __builtin_prefetch(&table[home & mask]);
  }

  // Removes the first entry of the probe run from `home` that `match`
  // accepts; returns whether there was one.
  template <class Match>
  bool erase_first(std::size_t home, Match match) {
    if (count == 0) return false;
    std::size_t i = home & mask;
    while (!Traits::is_none(table[i]) && !match(table[i])) i = (i + 1) & mask;
    if (Traits::is_none(table[i])) return false;
    --count;
    for (std::size_t j = (i + 1) & mask; !Traits::is_none(table[j]); j = (j + 1) & mask) {
      // An entry may move back to i only if i lies between its home and j.
      if (((j - Traits::home(table[j])) & mask) >= ((j - i) & mask)) {
        table[i] = table[j];
        i = j;
      }
    }
    table[i] = Traits::none();
    return true;
  }

  void clear() {
    table.clear();
    mask = 0;
    count = 0;
  }

  std::size_t size() const { return count; }

  // Empties the table and gives its room back.
  void release() {
    std::vector<Entry, huge_page_allocator<Entry>>().swap(table);
    mask = 0;
    count = 0;
  }

 private:
  void place(const Entry& e) {
    std::size_t i = Traits::home(e) & mask;
    while (!Traits::is_none(table[i])) i = (i + 1) & mask;
    table[i] = e;
  }

  void grow() {
    std::vector<Entry, huge_page_allocator<Entry>> old(table.size() < 16 ? 32 : 2 * table.size(),
                                                       Traits::none());
    old.swap(table);
    mask = table.size() - 1;
    for (const Entry& e : old)
      if (!Traits::is_none(e)) place(e);
  }

  std::vector<Entry, huge_page_allocator<Entry>> table;
  std::size_t mask = 0;
  std::size_t count = 0;
};

}  // namespace setlib

#endif
