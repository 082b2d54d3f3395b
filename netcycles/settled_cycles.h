// The chordless members of a start point's collection held as sorted point
// lists instead of sets whose words run up to their highest point: a
// chordless member is only ever compared with an equal cycle, and measured.
// Points live in blocks that never move, so the store grows without
// copying itself.
#ifndef NETCYCLES_SETTLED_CYCLES_H
#define NETCYCLES_SETTLED_CYCLES_H

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class settled_cycles {
 public:
  // Keeps the points path[0..size) of the set in `slot`, ascending.
  void keep(int slot, const int* path, int size) {
    const std::size_t needed = static_cast<std::size_t>(size) + 1;
    if (blocks.empty() || used + needed > kBlock) {
      blocks.emplace_back(new int[std::max(kBlock, needed)]);
      used = 0;
    }
    int* const list = blocks.back().get() + used;
    used += needed;
    list[0] = size;
    std::copy(path, path + size, list + 1);
    std::sort(list + 1, list + 1 + size);
    if (static_cast<std::size_t>(slot) >= list_of_slot.size())
      list_of_slot.resize(static_cast<std::size_t>(slot) * 2 + 16, nullptr);
    list_of_slot[slot] = list;
  }

  // Forgets the list of a set that is destroyed; its slot may be reused.
  void drop(int slot) {
    if (static_cast<std::size_t>(slot) < list_of_slot.size()) list_of_slot[slot] = nullptr;
  }

  // The points of the set in `slot`, ascending, and their number; nullptr
  // when that set is not kept here.
  const int* points_of(int slot, int& size) const {
    if (static_cast<std::size_t>(slot) >= list_of_slot.size()) return nullptr;
    const int* const list = list_of_slot[slot];
    if (list == nullptr) return nullptr;
    size = list[0];
    return list + 1;
  }

  // Drops every list, once the census has measured them; the table by
  // slot keeps its room for the next start point.
  void clear() {
    std::fill(list_of_slot.begin(), list_of_slot.end(), nullptr);
    blocks.clear();
    used = 0;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  std::vector<std::unique_ptr<int[]>> blocks;
  std::size_t used = 0;  // of the last block
  std::vector<const int*> list_of_slot;
};

#endif
