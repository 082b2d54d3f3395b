// The cycle sets of the start point that the serial search is on: a
// cycle_store whose sets each carry the slot that the set manager would
// have handed out for them, so that the census order is the manager's.
// The manager itself holds no record of them, and a start point's sets go
// once its census is taken: memory follows the cycles kept under one start
// point, not every cycle kept so far.
//
// The last copy of a chordless cycle is never compared with anything again
// and never destroyed, so it is no set at all: only its slot and its points
// (or its set's words, where fewer) in a list that grows in blocks, 8
// bytes and 2 a point (4 where a point's index passes 16 bits).
#ifndef NETCYCLES_NUMBERED_CYCLE_STORE_H
#define NETCYCLES_NUMBERED_CYCLE_STORE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "netcycles/cycle_report.h"
#include "netcycles/cycle_store.h"
#include "netcycles/search_globals.h"
#include "netcycles/settled_cycles.h"
#include "netcycles/slot_hand_out.h"
#include "netcycles/slot_sort.h"
#include "setlib/setmanager.h"

class numbered_cycle_store : public cycle_store {
 public:
  // For cycle_index: the last copies go to keep_last_copy.
  static constexpr bool keeps_last_copies = true;

  explicit numbered_cycle_store(slot_hand_out& slots) : slots(slots) {}

  setlib::setid create_set() { return numbered(cycle_store::create_set()); }
  setlib::setid create_set(setlib::setid b) { return numbered(cycle_store::create_set(b)); }
  void destroy_set(setlib::setid s) {
    slots.destroy(slot_of[static_cast<std::size_t>(s.slot)]);
    slot_of[static_cast<std::size_t>(s.slot)] = -1;
    cycle_store::destroy_set(s);
  }
  int hand_out_slot(int slot) const { return slot_of[static_cast<std::size_t>(slot)]; }
  void expect_destroy(int slot) const {
    __builtin_prefetch(&slot_of[static_cast<std::size_t>(slot)]);
  }
  // Takes the slot of a set that the manager would make and that nothing
  // here reads: a start point's path set.
  void pass_slot() { slots.create(); }

  // Keeps the cycle path[0..size) as the set it would have been, created
  // now; it is only ever measured.
  void keep_last_copy(const int* path, int size) {
    const int highest = *std::max_element(path, path + size);
    const bool packed = highest <= 0xFFFF;
    const int point_units = packed ? (size + 1) / 2 : size;
    // Its set's words where they are fewer than its points' units.
    const int words = highest / 32 + 1 < point_units ? highest / 32 + 1 : 0;
    const std::size_t needed = static_cast<std::size_t>(words > 0 ? words : point_units) + kHeader;
    if (blocks.empty() || used + needed > kBlock) {
      // Places are counted in 33 bits (see census_keys).
      if ((blocks.size() + 1) * kBlock > kMostPlaces) throw std::bad_alloc();
      if (!blocks.empty()) block_ends.push_back(used);
      blocks.emplace_back(new int[kBlock]);
      used = 0;
    }
    int* const list = blocks.back().get() + used;
    used += needed;
    list[0] = slots.create();
    list[1] = size | words << 16 | (words == 0 && packed ? kPacked : 0);
    int* const data = list + kHeader;
    // Built in unsigned arithmetic: bit 31 is the sign bit.
    const auto set_bits = [data](int unit, std::uint32_t bits) {
      data[unit] = static_cast<int>(static_cast<std::uint32_t>(data[unit]) | bits);
    };
    if (words > 0) {
      std::fill(data, data + words, 0);
      for (int k = 0; k < size; ++k) set_bits(path[k] / 32, std::uint32_t{1} << (path[k] % 32));
    } else if (packed) {
      sorted.assign(path, path + size);
      std::sort(sorted.begin(), sorted.end());
      std::fill(data, data + point_units, 0);
      for (int k = 0; k < size; ++k)
        set_bits(k / 2, static_cast<std::uint32_t>(sorted[static_cast<std::size_t>(k)])
                            << (16 * (k % 2)));
    } else {
      std::copy(path, path + size, data);
      std::sort(data, data + size);
    }
    ++last_copies;
  }

  // Calls visit(cycle) for every cycle kept here, a
  // start_point_census::listed_cycle, in ascending slot.
  template <class Visit>
  void for_each_kept(const settled_cycles& settled, Visit visit) {
    using listed_cycle = start_point_census::listed_cycle;
    // Sets, by their slots.
    std::vector<std::pair<int, int>> sets;  // slot, local slot
    for (std::size_t local = 0; local < slot_of.size(); ++local)
      if (slot_of[local] >= 0) sets.emplace_back(slot_of[local], static_cast<int>(local));
    std::sort(sets.begin(), sets.end());
    // Last copies: a key of 8 bytes each, which sorts them by slot.
    std::vector<std::uint64_t> keys = census_keys();
    std::size_t next_set = 0;
    const auto visit_sets_before = [&](int slot) {
      for (; next_set < sets.size() && sets[next_set].first < slot; ++next_set) {
        const int local = sets[next_set].second;
        int size = 0;
        if (const int* points = settled.points_of(local, size)) {
          visit(listed_cycle{sets[next_set].first, size, points, 0});
          continue;
        }
        const setlib::setid cycle{local, get_univ_id()};
        // int and unsigned int may alias one another.
        visit(listed_cycle{sets[next_set].first, get_set_cardinality(cycle),
                           reinterpret_cast<const int*>(words_of(cycle)), get_nwords(cycle)});
      }
    };
    // In slot order the lists lie at random in the blocks: the ones a few
    // keys on are fetched while this one is measured.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (k + kAhead < keys.size()) __builtin_prefetch(list_at(keys[k + kAhead]));
      const int* const list = list_at(keys[k]);
      visit_sets_before(list[0]);
      listed_cycle cycle{list[0], list[1] & kSizeBits, list + kHeader, list[1] >> 16};
      cycle.packed = (list[1] & kPacked) != 0;
      visit(cycle);
    }
    visit_sets_before(std::numeric_limits<int>::max());
  }

  // Empties the store, and `settled` with it, for the next start point.
  void clear_all(settled_cycles& settled) {
    settled.clear();
    clear();
    slot_of.clear();
    blocks.clear();
    block_ends.clear();
    used = 0;
    last_copies = 0;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 14;
  // A last copy's list: its slot; its number of points, its number of
  // words above them (0 when its points follow instead) and whether its
  // points go two to an int; then its words or points.
  static constexpr std::size_t kHeader = 2;
  static constexpr int kSizeBits = 0x7FFF;
  static constexpr int kPacked = 0x8000;
  static_assert(MAX_LENGTH <= kSizeBits, "a cycle's size fits under the flag");
  static constexpr std::uint64_t kMostPlaces = std::uint64_t{1} << 33;

  setlib::setid numbered(setlib::setid made) {
    const std::size_t local = static_cast<std::size_t>(made.slot);
    if (local >= slot_of.size()) {
      if (slot_of.size() == slot_of.capacity()) slot_of.reserve(slot_of.size() * 3 / 2 + 16);
      slot_of.resize(local + 1, -1);
    }
    slot_of[local] = slots.create();
    return made;
  }

  const int* list_at(std::uint64_t key) const {
    const std::size_t place = static_cast<std::size_t>(key & (kMostPlaces - 1));
    return blocks[place / kBlock].get() + place % kBlock;
  }

  // The last copies' slots above their places in the blocks, ascending.
  std::vector<std::uint64_t> census_keys() const {
    std::vector<std::uint64_t> keys;
    keys.reserve(last_copies);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const std::size_t end = b < block_ends.size() ? block_ends[b] : used;
      for (std::size_t at = 0; at < end;) {
        const int* const list = blocks[b].get() + at;
        keys.push_back(static_cast<std::uint64_t>(list[0]) << 33 | (b * kBlock + at));
        const int size = list[1] & kSizeBits, words = list[1] >> 16;
        const int units = words > 0 ? words : (list[1] & kPacked) != 0 ? (size + 1) / 2 : size;
        at += static_cast<std::size_t>(units) + kHeader;
      }
    }
    // A last copy's slot is its own: by slot alone is by the whole key.
    sort_by_slot(keys, [](std::uint64_t key) { return static_cast<int>(key >> 33); });
    return keys;
  }

  slot_hand_out& slots;
  std::vector<int> slot_of;  // the manager's slot of each set here, -1 when free
  std::vector<std::unique_ptr<int[]>> blocks;
  std::vector<std::size_t> block_ends;  // of each block but the last
  std::size_t used = 0;                 // of the last block
  std::size_t last_copies = 0;
  std::vector<int> sorted;  // a packed list's points, before packing
};

#endif
