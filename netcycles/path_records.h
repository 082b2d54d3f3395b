// Closed paths on their way from a task to a lane: records of ints in
// blocks of at most 64 KiB. A growing vector would copy them again at every
// doubling and, once large, take fresh pages from the system each time.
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
  // its points in path order.
  void add(int number, std::uint64_t hash, bool has_chord, const int* points, int size) {
    const std::size_t need = kHead + static_cast<std::size_t>(size);
    if (blocks.empty() || blocks.back().used + need > blocks.back().capacity) {
      // Small at first, as most lanes of a task get few paths, then twice
      // as large each time up to the block size; a path longer than that
      // has a block of its own.
      const std::size_t grown = blocks.empty() ? kFirstBlockWords : 2 * blocks.back().capacity;
      const std::size_t capacity = std::max(need, std::min(grown, kBlockWords));
      blocks.push_back(block{std::unique_ptr<int[]>(new int[capacity]), capacity, 0});
    }
    block& last = blocks.back();
    int* const at = last.words.get() + last.used;
    at[0] = number;
    at[1] = size;
    at[2] = has_chord ? 1 : 0;
    at[3] = static_cast<int>(static_cast<std::uint32_t>(hash));
    at[4] = static_cast<int>(static_cast<std::uint32_t>(hash >> 32));
    for (int k = 0; k < size; ++k) at[kHead + static_cast<std::size_t>(k)] = points[k];
    last.used += need;
    total += need;
  }

  // Calls visit(number, hash, has_chord, points, size) for each path in
  // the order added.
  template <class Visit>
  void for_each(Visit visit) const {
    for (const block& b : blocks) {
      for (const int* at = b.words.get(); at < b.words.get() + b.used;
           at += kHead + static_cast<std::size_t>(at[1])) {
        const std::uint64_t low = static_cast<std::uint32_t>(at[3]);
        const std::uint64_t high = static_cast<std::uint32_t>(at[4]);
        visit(at[0], low | high << 32, at[2] != 0, at + kHead, at[1]);
      }
    }
  }

  bool empty() const { return total == 0; }
  // Ints held.
  std::size_t words() const { return total; }
  void release() {
    std::vector<block>().swap(blocks);
    total = 0;
  }

 private:
  static constexpr std::size_t kHead = 5;
  // 64 KiB: below the size from which the allocator maps fresh pages.
  static constexpr std::size_t kBlockWords = std::size_t{1} << 14;
  static constexpr std::size_t kFirstBlockWords = 64;

  struct block {
    std::unique_ptr<int[]> words;
    std::size_t capacity;
    std::size_t used;
  };
  std::vector<block> blocks;
  std::size_t total = 0;
};

#endif
