// Closed paths on their way from a task to a lane: records in blocks of at
// most 64 KiB. A growing vector would copy them again at every doubling
// and, once large, take fresh pages from the system each time. A start
// point's paths may all wait at once for the tasks before them, so a
// record is kept small: 16-bit units, a point in one where every point of
// the path is below 65536.
#ifndef NETCYCLES_PATH_RECORDS_H
#define NETCYCLES_PATH_RECORDS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class path_records {
 public:
  // Adds a path: its number, its points' hash, whether it has a chord and
  // its points in path order (at most 16383 of them).
  void add(int number, std::uint64_t hash, bool has_chord, const int* points, int size) {
    bool wide = false;
    for (int k = 0; k < size; ++k) wide = wide || points[k] > 0xffff;
    const std::size_t need = kHead + static_cast<std::size_t>(size) * (wide ? 2 : 1);
    if (blocks.empty() || blocks.back().used + need > blocks.back().capacity) {
      // Small at first, as most lanes of a task get few paths, then twice
      // as large each time up to the block size; a path longer than that
      // has a block of its own.
      const std::size_t grown = blocks.empty() ? kFirstBlockUnits : 2 * blocks.back().capacity;
      const std::size_t capacity = std::max(need, std::min(grown, kBlockUnits));
      blocks.push_back(block{std::unique_ptr<unit[]>(new unit[capacity]), capacity, 0});
    }
    block& last = blocks.back();
    unit* const at = last.units.get() + last.used;
    const std::uint32_t n = static_cast<std::uint32_t>(number);
    at[0] = static_cast<unit>(n);
    at[1] = static_cast<unit>(n >> 16);
    at[2] = static_cast<unit>(static_cast<unsigned>(size) | (has_chord ? kChord : 0u) |
                              (wide ? kWide : 0u));
    for (int k = 0; k < 4; ++k) at[3 + k] = static_cast<unit>(hash >> (16 * k));
    unit* const to = at + kHead;
    if (wide) {
      for (int k = 0; k < size; ++k) {
        const std::uint32_t v = static_cast<std::uint32_t>(points[k]);
        to[2 * k] = static_cast<unit>(v);
        to[2 * k + 1] = static_cast<unit>(v >> 16);
      }
    } else {
      for (int k = 0; k < size; ++k) to[k] = static_cast<unit>(points[k]);
    }
    last.used += need;
    total += need;
  }

  // Calls visit(number, hash, has_chord, points, size) for each path in
  // the order added; `points` lies in `room`, until the next path.
  template <class Visit>
  void for_each(std::vector<int>& room, Visit visit) const {
    for_each(
        room, [](bool) { return true; }, visit);
  }

  // The same for the paths for which wanted(has_chord) says so; the
  // points of the others are not even read.
  template <class Wanted, class Visit>
  void for_each(std::vector<int>& room, Wanted wanted, Visit visit) const {
    for (const block& b : blocks) {
      const unit* const end = b.units.get() + b.used;
      for (const unit* at = b.units.get(); at < end;) {
        const unit* const head = at;
        const unsigned tags = head[2];
        const int size = static_cast<int>(tags & kSize);
        const bool wide = (tags & kWide) != 0;
        const unit* const from = head + kHead;
        at = from + static_cast<std::size_t>(size) * (wide ? 2 : 1);
        if (!wanted((tags & kChord) != 0)) continue;
        const int number = static_cast<int>(static_cast<std::uint32_t>(head[0]) |
                                            static_cast<std::uint32_t>(head[1]) << 16);
        std::uint64_t hash = 0;
        for (int k = 0; k < 4; ++k) hash |= static_cast<std::uint64_t>(head[3 + k]) << (16 * k);
        if (room.size() < static_cast<std::size_t>(size))
          room.resize(static_cast<std::size_t>(size));
        if (wide) {
          for (int k = 0; k < size; ++k)
            room[static_cast<std::size_t>(k)] =
                static_cast<int>(static_cast<std::uint32_t>(from[2 * k]) |
                                 static_cast<std::uint32_t>(from[2 * k + 1]) << 16);
        } else {
          for (int k = 0; k < size; ++k) room[static_cast<std::size_t>(k)] = from[k];
        }
        visit(number, hash, (tags & kChord) != 0, room.data(), size);
      }
    }
  }

  bool empty() const { return total == 0; }
  // What is held, in ints' worth.
  std::size_t words() const { return (total + 1) / 2; }
  void release() {
    std::vector<block>().swap(blocks);
    total = 0;
  }

 private:
  using unit = std::uint16_t;
  // The number in two units, the size and tags in one, the hash in four.
  static constexpr std::size_t kHead = 7;
  static constexpr unsigned kSize = 0x3fff;
  static constexpr unsigned kChord = 0x4000;
  static constexpr unsigned kWide = 0x8000;  // each point in two units
  // 64 KiB: below the size from which the allocator maps fresh pages.
  static constexpr std::size_t kBlockUnits = std::size_t{1} << 15;
  static constexpr std::size_t kFirstBlockUnits = 128;

  struct block {
    std::unique_ptr<unit[]> units;
    std::size_t capacity;
    std::size_t used;
  };
  std::vector<block> blocks;
  std::size_t total = 0;  // units
};

#endif
