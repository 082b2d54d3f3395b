// The slot hand-out played through without sets gives the slots that the
// set manager gives, from whatever state the manager is in.
#include "netcycles/slot_hand_out.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(SlotHandOut, GivesTheSlotsOfTheSetManager) {
  // Managers left ordered, with slots freed out of turn, and grown.
  for (const int before : {0, 1, 5, 40}) {
    for (const unsigned seed : {1u, 2u, 3u}) {
      setlib::setmanager<std::string> manager(0, nullptr);
      std::mt19937 random(seed);
      std::vector<setlib::setid> held;
      for (int k = 0; k < before; ++k) held.push_back(manager.create_set());
      for (int k = 0; k < before / 3; ++k) {
        const std::size_t at = random() % held.size();
        manager.destroy_set(held[at]);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
      }
      // From here on, each step on a copy of the manager and on the hand-out.
      slot_hand_out slots(manager);
      std::vector<int> mine;
      for (int step = 0; step < 3000; ++step) {
        if (mine.empty() || random() % 3 != 0) {
          const int slot = slots.create();
          const setlib::setid real = manager.create_set();
          ASSERT_EQ(slot, real.slot)
              << "before " << before << ", seed " << seed << ", step " << step;
          mine.push_back(slot);
        } else {
          const std::size_t at = random() % mine.size();
          manager.destroy_set(setlib::setid{mine[at], manager.get_univ_id()});
          slots.destroy(mine[at]);
          mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(at));
        }
      }
    }
  }
}

}  // namespace
