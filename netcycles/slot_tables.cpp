/*
 * Keeps lists of slots from which a member is removed without a scan, `place` giving its position,
 * and numbers 64-bit keys from 0 in order of first use.
 */
#include "netcycles/slot_tables.h"

void member_list::add(std::uint64_t summary, int slot, std::vector<int>& place) {
  place[slot] = static_cast<int>(slots.size());
  summaries.push_back(summary);
  slots.push_back(slot);
}

void member_list::drop(int slot, std::vector<int>& place) {
  const std::size_t at = static_cast<std::size_t>(place[slot]);
  // The last member fills the gap, so order is lost: dropping 7 from 7, 4, 9 leaves 9, 4 and
  // place[9] = 0.
  summaries[at] = summaries.back();
  slots[at] = slots.back();
  place[slots[at]] = static_cast<int>(at);
  summaries.pop_back();
  slots.pop_back();
}

void member_list::clear() {
  summaries.clear();
  slots.clear();
}

int keyed_lists::find(std::uint64_t key) const {
  int found = -1;
  numbers.any_from(home(key), [&](const entry& e) {
    if (e.key != key) return false;
    found = e.number;
    return true;
  });
  return found;
}

int keyed_lists::find_or_add(std::uint64_t key) {
  const int found = find(key);
  if (found >= 0) return found;
  const int number = static_cast<int>(used);
  numbers.insert(entry{key, number});
  if (used == keys.size()) keys.push_back(key);
  keys[used] = key;
  if (used == pool.size()) pool.emplace_back();
  ++used;
  return number;
}

void keyed_lists::forget_keys() {
  for (std::size_t k = 0; k < used; ++k) {
    const std::uint64_t key = keys[k];
    numbers.erase_first(home(key), [key](const entry& e) { return e.key == key; });
  }
  // `keys` and `pool` keep their size, so later keys reuse those entries.
  used = 0;
}
