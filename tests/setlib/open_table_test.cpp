// The open-addressing table against a plain multiset, under inserts and
// removals whose keys crowd a few homes, so that removal has long runs to
// shift back and runs that wrap around the end of the array.
#include "setlib/open_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

struct entry {
  int key;
  int value;  // -1: none
};

struct crowded_traits {
  static entry none() { return entry{0, -1}; }
  static bool is_none(const entry& e) { return e.value < 0; }
  // Few homes, and high ones, next to the end of any array of 32 or more.
  static std::size_t home(const entry& e) { return static_cast<std::size_t>(29 + e.key % 5); }
};

template <class Table>
std::multiset<int> values_under(const Table& table, int key) {
  std::multiset<int> found;
  table.any_from(crowded_traits::home(entry{key, 0}), [&](const entry& e) {
    if (e.key == key) found.insert(e.value);
    return false;
  });
  return found;
}

// At either fill, and again after the table is emptied (clear) and after
// its room goes back (release).
template <std::size_t FullQuarters>
void follow_a_multiset() {
  std::mt19937 random(3);
  setlib::open_table<entry, crowded_traits, FullQuarters> table;
  std::multiset<std::pair<int, int>> model;
  for (int step = 0; step < 1500; ++step) {
    if (step == 500 || step == 1000) {
      if (step == 500)
        table.release();
      else
        table.clear();
      model.clear();
    }
    const int key = static_cast<int>(random() % 12);
    const int value = static_cast<int>(random() % 6);
    if (random() % 3 != 0) {
      table.insert(entry{key, value});
      model.insert({key, value});
    } else {
      const bool erased =
          table.erase_first(crowded_traits::home(entry{key, 0}),
                            [&](const entry& e) { return e.key == key && e.value == value; });
      const auto at = model.find({key, value});
      EXPECT_EQ(erased, at != model.end());
      if (at != model.end()) model.erase(at);
    }
    ASSERT_EQ(table.size(), model.size());
    for (int k = 0; k < 12; ++k) {
      std::multiset<int> expected;
      for (const auto& [mk, mv] : model)
        if (mk == k) expected.insert(mv);
      ASSERT_EQ(values_under(table, k), expected) << "step " << step << ", key " << k;
    }
  }
}

TEST(OpenTable, FollowsAMultisetThroughInsertsAndRemovals) { follow_a_multiset<2>(); }
TEST(OpenTable, FollowsAMultisetThreeQuartersFull) { follow_a_multiset<3>(); }

TEST(OpenTable, VisitingStopsAtTheFirstAcceptedEntry) {
  setlib::open_table<entry, crowded_traits> table;
  for (int v = 0; v < 5; ++v) table.insert(entry{7, v});
  int visits = 0;
  EXPECT_TRUE(table.any_from(crowded_traits::home(entry{7, 0}), [&](const entry& e) {
    ++visits;
    return e.value == 2;
  }));
  EXPECT_EQ(visits, 3);
  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_FALSE(table.any_from(0, [](const entry&) { return true; }));
}

}  // namespace
