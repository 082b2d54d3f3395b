// A start point's store lists its cycles as the set manager would hold
// them: every set still there and every last copy, in the manager's slots,
// ascending, with their points.
#include "netcycles/numbered_cycle_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<int> random_cycle(std::mt19937& random, int highest) {
  std::vector<int> points;
  const int size = 3 + static_cast<int>(random() % 30);
  while (static_cast<int>(points.size()) < size) {
    const int v = static_cast<int>(random() % static_cast<unsigned>(highest + 1));
    if (std::find(points.begin(), points.end(), v) == points.end()) points.push_back(v);
  }
  return points;
}

TEST(NumberedCycleStore, ListsWhatTheManagerWouldHoldInItsSlots) {
  // Small indices (words in the record), large ones (words of their own or
  // points), points two to an int up to 65535 and four bytes each past it;
  // enough last copies to fill several blocks.
  for (const int highest : {60, 127, 3000, 65535, 66000}) {
    setlib::setmanager<std::string> manager(0, nullptr);
    for (int k = 0; k < 7; ++k) manager.create_set();
    manager.destroy_set(setlib::setid{2, manager.get_univ_id()});
    slot_hand_out slots(manager);
    numbered_cycle_store store(slots);
    settled_cycles settled;
    std::mt19937 random(static_cast<unsigned>(highest));
    std::map<int, std::vector<int>> expected;         // by the manager's slot
    std::vector<std::pair<setlib::setid, int>> live;  // local set, manager's slot
    for (int step = 0; step < 60000; ++step) {
      const unsigned kind = random() % 8;
      if (kind < 5) {
        std::vector<int> points = random_cycle(random, highest);
        const int slot = manager.create_set().slot;
        store.keep_last_copy(points.data(), static_cast<int>(points.size()));
        std::sort(points.begin(), points.end());
        expected[slot] = points;
      } else if (kind < 7 || live.empty()) {
        std::vector<int> points = random_cycle(random, highest);
        // A copy of a set with words, as of a cycle's first copy.
        const std::size_t of = live.empty() ? 0 : random() % live.size();
        const bool copy = !live.empty() && kind == 5 && store.get_nwords(live[of].first) > 0;
        const setlib::setid made = copy ? store.create_set(live[of].first) : store.create_set();
        const int slot = manager.create_set().slot;
        if (copy) {
          points.clear();
          store.for_each_index(made, [&](int v) { points.push_back(v); });
        } else if (random() % 4 == 0) {
          settled.keep(made.slot, points.data(), static_cast<int>(points.size()));
        } else {
          store.add_indices_to_set(points.data(), static_cast<int>(points.size()), made);
        }
        std::sort(points.begin(), points.end());
        ASSERT_EQ(store.hand_out_slot(made.slot), slot);
        expected[slot] = points;
        live.emplace_back(made, slot);
      } else {
        const std::size_t at = random() % live.size();
        settled.drop(live[at].first.slot);
        store.destroy_set(live[at].first);
        manager.destroy_set(setlib::setid{live[at].second, manager.get_univ_id()});
        expected.erase(live[at].second);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
    std::vector<std::pair<int, std::vector<int>>> listed;
    store.for_each_kept(settled, [&](const start_point_census::listed_cycle& cycle) {
      std::vector<int> points;
      cycle.for_each_point([&](int v) { points.push_back(v); });
      EXPECT_EQ(static_cast<int>(points.size()), cycle.size) << "slot " << cycle.slot;
      listed.emplace_back(cycle.slot, points);
    });
    ASSERT_EQ(listed.size(), expected.size()) << "highest index " << highest;
    std::size_t k = 0;
    for (const auto& [slot, points] : expected) {
      EXPECT_EQ(listed[k].first, slot) << "highest index " << highest << ", place " << k;
      EXPECT_EQ(listed[k].second, points) << "highest index " << highest << ", slot " << slot;
      ++k;
    }
    store.clear_all(settled);
  }
}

// The census order of a start point's listed cycles, below and above the
// size where the sort goes by digits, with slots spread up to 2^31.
TEST(CensusOrder, ListedCyclesSortBySlot) {
  std::mt19937 random(11);
  struct sort_case {
    std::size_t count;
    std::uint32_t range;  // slots are drawn below it
  };
  // Comparisons; digits of 10 bits; digits of 7 and 6 bits for slots that
  // fill most of their range; digits of 16 and 15 bits.
  for (const sort_case c : {sort_case{100, 1u << 20}, sort_case{5000, 1u << 20},
                            sort_case{6000, 1u << 13}, sort_case{300000, 1u << 31}}) {
    const std::size_t count = c.count;
    std::vector<int> slots;
    std::vector<char> taken(c.range <= (1u << 20) ? c.range : 0, 0);
    while (slots.size() < count) {
      const int slot = static_cast<int>(random() % c.range);
      if (!taken.empty() && taken[static_cast<std::size_t>(slot)]) continue;
      if (!taken.empty()) taken[static_cast<std::size_t>(slot)] = 1;
      slots.push_back(slot);
    }
    if (taken.empty()) {
      std::sort(slots.begin(), slots.end());
      slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
      std::shuffle(slots.begin(), slots.end(), random);
    }
    std::vector<start_point_census::listed_cycle> cycles;
    for (std::size_t k = 0; k < slots.size(); ++k)
      cycles.push_back(start_point_census::listed_cycle{slots[k], static_cast<int>(k), nullptr, 0});
    start_point_census::sort_by_slot(cycles);
    std::vector<int> want = slots;
    std::sort(want.begin(), want.end());
    ASSERT_EQ(cycles.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      ASSERT_EQ(cycles[k].slot, want[k]) << count << " cycles, place " << k;
      // Each keeps what it came with.
      ASSERT_EQ(slots[static_cast<std::size_t>(cycles[k].size)], cycles[k].slot);
    }
  }
}

}  // namespace
