// Sorting by a slot: by the slots' low and then their high digits, each
// pass keeping the order of the one before, the digits half the width of
// the highest slot each (at most 16 bits), so that the counts stay small
// beside the items. Where a start point lists a million cycles, a
// comparison sort took a tenth of the replay; this is as fast as placing
// each at its slot where they fill the range. Short lists go by
// comparisons, which need no counts.
#ifndef NETCYCLES_SLOT_SORT_H
#define NETCYCLES_SLOT_SORT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Sorts `items` by slot_of(item), a slot of 0 to 2^31 - 1 that no two
// items share.
template <class T, class SlotOf>
void sort_by_slot(std::vector<T>& items, SlotOf slot_of) {
  if (items.size() < 4096) {
    std::sort(items.begin(), items.end(),
              [&](const T& a, const T& b) { return slot_of(a) < slot_of(b); });
    return;
  }
  std::uint32_t highest = 0;
  for (const T& item : items)
    highest = std::max(highest, static_cast<std::uint32_t>(slot_of(item)));
  int width = 0;
  while (width < 32 && (highest >> width) != 0) ++width;
  const int low_width = (width + 1) / 2;
  std::vector<T> other(items.size());
  std::vector<std::size_t> start;
  for (int pass = 0; pass < 2; ++pass) {
    const int shift = pass == 0 ? 0 : low_width;
    const int digit_width = pass == 0 ? low_width : width - low_width;
    const std::uint32_t mask = (std::uint32_t{1} << digit_width) - 1;
    start.assign(std::size_t{mask} + 1, 0);
    const auto digit = [&](const T& item) {
      return static_cast<std::size_t>(static_cast<std::uint32_t>(slot_of(item)) >> shift & mask);
    };
    for (const T& item : items) ++start[digit(item)];
    std::size_t at = 0;
    for (std::size_t& count : start) {
      const std::size_t here = count;
      count = at;
      at += here;
    }
    for (const T& item : items) other[start[digit(item)]++] = item;
    items.swap(other);
  }
}

#endif
