// Sorting by a slot: by the slots' low and then their high 16 bits, each
// pass keeping the order of the one before. Where a start point lists a
// million cycles, a comparison sort took a tenth of the replay; this is as
// fast as placing each at its slot where they fill the range. Short lists
// go by comparisons, which need no counts.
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
  std::vector<T> other(items.size());
  for (const int shift : {0, 16}) {
    std::vector<std::size_t> start(std::size_t{1} << 16, 0);
    const auto digit = [&](const T& item) {
      return static_cast<std::size_t>(static_cast<std::uint32_t>(slot_of(item)) >> shift & 0xffffu);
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
