// The cycle sets of one start point: the few set operations that the
// collection index needs, for one thread. Its slots are its own; the set
// manager's are handed out when the start point's outcome is replayed (on
// threads) or beside each set (numbered_cycle_store, for the serial
// search). When memory runs out it throws std::bad_alloc, which the search
// passes on, instead of ending the process from the middle of a search.
#ifndef NETCYCLES_CYCLE_STORE_H
#define NETCYCLES_CYCLE_STORE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "netcycles/word_pool.h"
#include "setlib/huge_page_allocator.h"
#include "setlib/setmanager.h"

class cycle_store {
 public:
  // For cycle_index: every kept cycle is a set.
  static constexpr bool keeps_last_copies = false;

  cycle_store() = default;
  cycle_store(const cycle_store&) = delete;
  cycle_store& operator=(const cycle_store&) = delete;
  ~cycle_store() { clear(); }

  setlib::setid create_set() {
    int slot = first_free;
    if (slot < 0) {
      slot = static_cast<int>(sets.size());
      // Half as much room again, not twice: the busiest start point sets
      // the peak.
      if (sets.size() == sets.capacity()) sets.reserve(sets.size() * 3 / 2 + 16);
      sets.emplace_back();
    } else {
      first_free = next_free(sets[slot]);
    }
    return setlib::setid{slot, kStoreId};
  }
  // A new set equal to b.
  setlib::setid create_set(setlib::setid b) {
    const setlib::setid made = create_set();
    const cycle_set& from = sets[b.slot];
    std::uint32_t* const to = make_room(sets[made.slot], from.nwords);
    std::copy(words(from), words(from) + from.nwords, to);
    sets[made.slot].cardinality = from.cardinality;
    return made;
  }
  void destroy_set(setlib::setid s) {
    cycle_set& c = sets[s.slot];
    if (c.nwords > kInline) pool.give(c.heap, c.nwords);
    c.nwords = 0;
    c.cardinality = 0;
    // The last slot freed is the first taken again.
    c.inline_words[0] = static_cast<std::uint32_t>(first_free + 1);
    first_free = s.slot;
  }
  // Empties the store for the next start point.
  void clear() {
    sets.clear();
    first_free = -1;
    pool.clear();
  }
  // The same, and the records' room goes back too.
  void release() {
    clear();
    std::vector<cycle_set, setlib::huge_page_allocator<cycle_set>>().swap(sets);
  }

  void add_indices_to_set(const int* indices, int count, setlib::setid s) {
    if (count <= 0) return;
    cycle_set& c = sets[s.slot];
    const int needed = *std::max_element(indices, indices + count) / 32 + 1;
    if (needed > c.nwords) grow(c, needed);
    std::uint32_t* const w = words(c);
    for (int k = 0; k < count; ++k) {
      const std::uint32_t bit = std::uint32_t{1} << (indices[k] % 32);
      std::uint32_t& word = w[indices[k] / 32];
      if ((word & bit) == 0) ++c.cardinality;
      word |= bit;
    }
  }
  int is_index_in_set(int i, setlib::setid s) const {
    const cycle_set& c = sets[s.slot];
    const int word = i / 32;
    return word < c.nwords && (words(c)[word] >> (i % 32) & 1u) != 0 ? 1 : 0;
  }
  // Where the set in `slot` stands in the set manager's hand-out: for a
  // store whose slots are its own, the slot itself.
  int hand_out_slot(int slot) const { return slot; }
  // That the set in `slot` will soon be destroyed: nothing to fetch here.
  void expect_destroy(int) const {}
  int get_set_cardinality(setlib::setid s) const { return sets[s.slot].cardinality; }
  // The set's words, get_nwords of them.
  const std::uint32_t* words_of(setlib::setid s) const { return words(sets[s.slot]); }
  int get_nwords(setlib::setid s) const { return sets[s.slot].nwords; }
  template <class Visit>
  void for_each_index(setlib::setid s, Visit visit) const {
    const cycle_set& c = sets[s.slot];
    const std::uint32_t* const w = words(c);
    for (int p = 0; p < c.nwords; ++p)
      for (std::uint32_t bits = w[p]; bits != 0; bits &= bits - 1)
        visit(p * 32 + __builtin_ctz(bits));
  }

  int get_univ_id() const { return kStoreId; }

 private:
  static constexpr int kStoreId = -2;
  // Words held in the record itself: every set of a network of up to 128
  // points, with no heap block of its own.
  static constexpr int kInline = 4;
  // A plain record, copied as it is when the table grows: the heap words of
  // the sets are the pool's.
  struct cycle_set {
    union {
      std::uint32_t inline_words[kInline];
      std::uint32_t* heap;  // when nwords > kInline, nwords of them
    };
    int nwords = 0;
    int cardinality = 0;
    cycle_set() : inline_words{} {}
  };
  static std::uint32_t* words(cycle_set& c) { return c.nwords > kInline ? c.heap : c.inline_words; }
  static const std::uint32_t* words(const cycle_set& c) {
    return c.nwords > kInline ? c.heap : c.inline_words;
  }
  // A free record holds no words: its first one links it to the free
  // record freed before it, so that the free slots take no list of their
  // own (on the prism of 30 rungs one grew to 8 MiB).
  static int next_free(const cycle_set& c) { return static_cast<int>(c.inline_words[0]) - 1; }
  // Room for `count` words of a set that holds none, zeroed.
  std::uint32_t* make_room(cycle_set& c, int count) {
    c.nwords = 0;
    grow(c, count);
    return words(c);
  }
  // More words, zeroed, for a set that has fewer.
  void grow(cycle_set& c, int count) {
    if (count <= kInline) {
      std::fill(c.inline_words + c.nwords, c.inline_words + count, 0u);
      c.nwords = count;
      return;
    }
    std::uint32_t* const more = pool.take(count);
    std::copy(words(c), words(c) + c.nwords, more);
    if (c.nwords > kInline) pool.give(c.heap, c.nwords);
    c.heap = more;
    c.nwords = count;
  }

  std::vector<cycle_set, setlib::huge_page_allocator<cycle_set>> sets;
  int first_free = -1;  // the free slot taken next, -1 when none
  word_pool pool;
};

#endif
