// Closed paths on their way from a task to a lane: records in blocks of at
// most 64 KiB. A growing vector would copy them again at every doubling
// and, once large, take fresh pages from the system each time. A start
// point's paths may all wait at once for the tasks before them, so a
// record is kept small: 16-bit units, a point in one where every point of
// the path is below 65536. Blocks are made on one thread and mostly freed
// on another, where the allocator's locks cost more than the records: each
// thread keeps a few freed ones to make the next from.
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
      std::size_t capacity = std::min(grown, kBlockUnits);
      while (capacity < need) capacity *= 2;
      blocks.push_back(block{spare_blocks::take(capacity), capacity, 0});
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
    for (block& b : blocks) spare_blocks::give(b.units.release(), b.capacity);
    std::vector<block>().swap(blocks);
    total = 0;
  }
  path_records() = default;
  path_records(path_records&& other) noexcept
      : blocks(std::move(other.blocks)), total(other.total) {
    other.blocks.clear();
    other.total = 0;
  }
  path_records& operator=(path_records&& other) noexcept {
    release();
    blocks = std::move(other.blocks);
    total = other.total;
    other.blocks.clear();
    other.total = 0;
    return *this;
  }
  ~path_records() { release(); }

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

  // Freed blocks of each size up to kBlockUnits, a few of each on each
  // thread.
  class spare_blocks {
   public:
    static std::unique_ptr<unit[]> take(std::size_t capacity) {
      std::vector<unit*>* kept = of_size(capacity);
      if (kept == nullptr || kept->empty()) return std::unique_ptr<unit[]>(new unit[capacity]);
      unit* const b = kept->back();
      kept->pop_back();
      return std::unique_ptr<unit[]>(b);
    }
    static void give(unit* b, std::size_t capacity) {
      std::vector<unit*>* kept = of_size(capacity);
      if (kept == nullptr || kept->size() >= kKeptOfASize) {
        delete[] b;
        return;
      }
      kept->push_back(b);
    }

   private:
    static constexpr std::size_t kKeptOfASize = 16;
    static constexpr int kSizes = 9;  // kFirstBlockUnits << 0 .. 8
    struct kept_blocks {
      std::vector<unit*> of[kSizes];
      bool* gone;
      ~kept_blocks() {
        for (std::vector<unit*>& v : of)
          for (unit* b : v) delete[] b;
        *gone = true;
      }
    };
    // Null where a block of that size is not kept, or the thread is ending.
    static std::vector<unit*>* of_size(std::size_t capacity) {
      thread_local bool gone = false;
      if (gone) return nullptr;
      thread_local kept_blocks kept{{}, &gone};
      for (int k = 0; k < kSizes; ++k)
        if (capacity == kFirstBlockUnits << k) return &kept.of[k];
      return nullptr;
    }
  };

  struct block {
    std::unique_ptr<unit[]> units;
    std::size_t capacity;
    std::size_t used;
  };
  std::vector<block> blocks;
  std::size_t total = 0;  // units
};

#endif
