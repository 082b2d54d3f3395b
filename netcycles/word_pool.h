// Room for the words of sets too large to hold their words themselves, for
// one thread's store: carved from blocks of its own and taken back by size.
// A lane makes and destroys a set for most of its paths; on threads, the
// allocator's locks and merges cost more than the lane's own work there.
#ifndef NETCYCLES_WORD_POOL_H
#define NETCYCLES_WORD_POOL_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class word_pool {
 public:
  // Room for `count` words, zeroed.
  std::uint32_t* take(int count) {
    const std::size_t n = static_cast<std::size_t>(count);
    std::uint32_t* room = nullptr;
    if (n < spare.size() && !spare[n].empty()) {
      room = spare[n].back();
      spare[n].pop_back();
    } else {
      if (blocks.empty() || used + n > block_size) {
        // Small at first, as most lanes keep few sets, then twice as large
        // each time up to 64 KiB.
        block_size = std::max(n, std::min(blocks.empty() ? kFirstBlock : 2 * block_size, kBlock));
        blocks.emplace_back(new std::uint32_t[block_size]);
        used = 0;
      }
      room = blocks.back().get() + used;
      used += n;
    }
    std::fill(room, room + n, 0u);
    return room;
  }
  // Takes back what take(count) gave.
  void give(std::uint32_t* room, int count) {
    const std::size_t n = static_cast<std::size_t>(count);
    if (n >= spare.size()) spare.resize(n + 1);
    spare[n].push_back(room);
  }
  // Frees everything at once.
  void clear() {
    std::vector<std::unique_ptr<std::uint32_t[]>>().swap(blocks);
    std::vector<std::vector<std::uint32_t*>>().swap(spare);
    used = 0;
    block_size = 0;
  }

 private:
  static constexpr std::size_t kFirstBlock = 256;
  static constexpr std::size_t kBlock = 16384;
  std::vector<std::unique_ptr<std::uint32_t[]>> blocks;
  std::size_t used = 0;  // of the last block
  std::size_t block_size = 0;
  std::vector<std::vector<std::uint32_t*>> spare;  // by size
};

#endif
