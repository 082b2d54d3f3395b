// The cycle sets of one start point, held by a search that runs beside
// others: the few set operations that the collection index needs, on plain
// vectors of one thread. Its slots are its own; the run's set manager
// hands out the real ones when the start point's outcome is replayed. When
// memory runs out it throws std::bad_alloc, which the thread passes on,
// instead of ending the process from the middle of a search.
#ifndef NETCYCLES_CYCLE_STORE_H
#define NETCYCLES_CYCLE_STORE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "setlib/setmanager.h"

class cycle_store {
 public:
  // For cycle_index: every kept cycle is a set.
  static constexpr bool keeps_last_copies = false;

  setlib::setid create_set() {
    int slot = 0;
    if (free_slots.empty()) {
      slot = static_cast<int>(sets.size());
      sets.emplace_back();
    } else {
      slot = free_slots.back();
      free_slots.pop_back();
    }
    return setlib::setid{slot, kStoreId};
  }
  // Unused: see keeps_last_copies.
  void keep_last_copy(const int*, int) {}
  // A new set equal to b.
  setlib::setid create_set(setlib::setid b) {
    const setlib::setid made = create_set();
    sets[made.slot] = sets[b.slot];
    return made;
  }
  // The words keep their room for the set that takes the slot next.
  void destroy_set(setlib::setid s) {
    sets[s.slot].words.clear();
    sets[s.slot].cardinality = 0;
    free_slots.push_back(s.slot);
  }
  void release_storage(setlib::setid s) {
    std::vector<std::uint32_t>().swap(sets[s.slot].words);
    sets[s.slot].cardinality = 0;
  }
  // Empties the store for the next start point.
  void clear() {
    sets.clear();
    free_slots.clear();
  }

  void add_index_to_set(int i, setlib::setid s) {
    std::vector<std::uint32_t>& words = sets[s.slot].words;
    const std::size_t word = static_cast<std::size_t>(i) / 32;
    if (word >= words.size()) words.resize(word + 1, 0);
    const std::uint32_t bit = std::uint32_t{1} << (i % 32);
    if ((words[word] & bit) == 0) ++sets[s.slot].cardinality;
    words[word] |= bit;
  }
  void add_indices_to_set(const int* indices, int count, setlib::setid s) {
    if (count > 0)
      sets[s.slot].words.reserve(
          static_cast<std::size_t>(*std::max_element(indices, indices + count)) / 32 + 1);
    for (int k = 0; k < count; ++k) add_index_to_set(indices[k], s);
  }
  int is_index_in_set(int i, setlib::setid s) const {
    const std::vector<std::uint32_t>& words = sets[s.slot].words;
    const std::size_t word = static_cast<std::size_t>(i) / 32;
    return word < words.size() && (words[word] >> (i % 32) & 1u) != 0 ? 1 : 0;
  }
  // Where the set in `slot` stands in the set manager's hand-out: for a
  // store whose slots are its own, the slot itself.
  int hand_out_slot(int slot) const { return slot; }
  int get_set_cardinality(setlib::setid s) const { return sets[s.slot].cardinality; }
  const std::vector<std::uint32_t>& words_of(setlib::setid s) const { return sets[s.slot].words; }
  int get_nwords(setlib::setid s) const { return static_cast<int>(sets[s.slot].words.size()); }
  template <class Visit>
  void for_each_index(setlib::setid s, Visit visit) const {
    const std::vector<std::uint32_t>& words = sets[s.slot].words;
    for (std::size_t p = 0; p < words.size(); ++p)
      for (std::uint32_t bits = words[p]; bits != 0; bits &= bits - 1)
        visit(static_cast<int>(p * 32) + __builtin_ctz(bits));
  }

  // Collections are the caller's business: it knows what is kept.
  void add_to_col(setlib::setid, setlib::colid) {}
  void remove_setid_from_col(setlib::setid, setlib::colid) {}
  int get_univ_id() const { return kStoreId; }

 private:
  static constexpr int kStoreId = -2;
  struct cycle_set {
    std::vector<std::uint32_t> words;
    int cardinality = 0;
  };
  std::vector<cycle_set> sets;
  std::vector<int> free_slots;
};

#endif
