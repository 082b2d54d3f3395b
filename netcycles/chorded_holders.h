// The chorded cycles among a run of offered paths, each until the first
// later path whose points it holds all of: that path replaces it in the
// collection. Where every offered path is kept (see cycle_index, with chords
// in scan order), nothing else replaces a chorded member, and a chordless
// one only its equal, found by hash. So the chordless members can be split
// up by hash, and the chorded ones are found here, among every path with
// their two neighbours of the start, in search order.
#ifndef NETCYCLES_CHORDED_HOLDERS_H
#define NETCYCLES_CHORDED_HOLDERS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "netcycles/cycle_store.h"
#include "netcycles/point_hash.h"
#include "netcycles/prefix_holders.h"

class chorded_holders {
 public:
  explicit chorded_holders(int points) : exact_summaries(points <= 64) {}

  // Offers the path numbered `number`, points path[0..size) with the start
  // first; calls replaces(member, number) for each chorded path offered
  // before that holds it and has not been claimed yet.
  template <class Replaces>
  void offer(int number, const int* path, int size, bool has_chord, Replaces replaces) {
    // The levels must be this path's before a chorded one joins them.
    if (live == 0 && !has_chord) return;
    found.clear();
    holders.follow(
        path, size, [&](int slot, int point) { return holds(slot, point); },
        [&](int slot) { found.push_back(slot); });
    for (const int slot : found) {
      replaces(number_of_slot[static_cast<std::size_t>(slot)], number);
      number_of_slot[static_cast<std::size_t>(slot)] = -1;
      holders.drop(slot);
      store.destroy_set(setlib::setid{slot, store.get_univ_id()});
      --live;
    }
    if (!has_chord) return;
    const setlib::setid cycle = store.create_set();
    store.add_indices_to_set(path, size, cycle);
    const std::size_t slot = static_cast<std::size_t>(cycle.slot);
    if (slot >= number_of_slot.size()) {
      number_of_slot.resize(slot * 3 / 2 + 16, -1);
      bits_of_slot.resize(number_of_slot.size(), 0);
    }
    std::uint64_t bits = 0;
    for (int k = 0; k < size; ++k) bits |= point_bit(path[k]);
    bits_of_slot[slot] = bits;
    number_of_slot[slot] = number;
    holders.add(cycle.slot);
    ++live;
  }

  // Forgets every path and gives the room back.
  void release() {
    store.release();
    holders.release();
    std::vector<int>().swap(number_of_slot);
    std::vector<std::uint64_t>().swap(bits_of_slot);
    live = 0;
  }

  // Whether it holds a chorded path.
  bool any() const { return live > 0; }

  // Calls visit(number, store, set) for each chorded path that no later
  // path replaced, in the order offered.
  template <class Visit>
  void for_each_lasting(Visit visit) const {
    std::vector<std::pair<int, int>> lasting;  // number, slot
    for (std::size_t slot = 0; slot < number_of_slot.size(); ++slot)
      if (number_of_slot[slot] >= 0)
        lasting.emplace_back(number_of_slot[slot], static_cast<int>(slot));
    std::sort(lasting.begin(), lasting.end());
    for (const auto& [number, slot] : lasting)
      visit(number, store, setlib::setid{slot, store.get_univ_id()});
  }

 private:
  bool holds(int slot, int point) const {
    if ((bits_of_slot[static_cast<std::size_t>(slot)] & point_bit(point)) == 0) return false;
    return exact_summaries ||
           store.is_index_in_set(point, setlib::setid{slot, store.get_univ_id()}) == 1;
  }

  const bool exact_summaries;  // one bit a point
  cycle_store store;           // the chorded paths not claimed yet
  prefix_holders holders;
  std::vector<int> number_of_slot;
  std::vector<std::uint64_t> bits_of_slot;
  std::vector<int> found;
  long long live = 0;
};

#endif
