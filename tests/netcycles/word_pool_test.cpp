// The word pool hands out zeroed room that no other room held at the same
// time overlaps, whether carved anew or taken back, across its blocks.
#include "netcycles/word_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

TEST(WordPool, RoomIsZeroedAndApartFromEveryOtherHeld) {
  // Sizes from a few words to past a block, rooms given back out of turn
  // and written full before they go back.
  for (const int largest : {5, 64, 20000}) {
    std::mt19937 random(static_cast<unsigned>(largest));
    word_pool pool;
    std::vector<std::pair<std::uint32_t*, int>> held;
    for (int step = 0; step < 3000; ++step) {
      if (!held.empty() && random() % 3 == 0) {
        const std::size_t k = random() % held.size();
        std::fill(held[k].first, held[k].first + held[k].second, 0xffffffffu);
        pool.give(held[k].first, held[k].second);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      const int count = 5 + static_cast<int>(random() % static_cast<unsigned>(largest - 4));
      std::uint32_t* const room = pool.take(count);
      for (int w = 0; w < count; ++w) ASSERT_EQ(room[w], 0u) << "step " << step << ", word " << w;
      for (const auto& [other, size] : held)
        ASSERT_TRUE(room + count <= other || other + size <= room) << "step " << step;
      // Marked, so that a later room laid over this one is seen.
      std::fill(room, room + count, static_cast<std::uint32_t>(step + 1));
      held.emplace_back(room, count);
    }
    for (const auto& [room, size] : held)
      for (int w = 0; w < size; ++w) ASSERT_NE(room[w], 0u);
  }
}

}  // namespace
