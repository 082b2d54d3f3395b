// The four-at-a-time scans of member lists against a plain loop, on lists
// of every length around the blocks of four, after drops too.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "netcycles/slot_tables.h"

namespace {

struct plain_member {
  std::uint64_t summary;
  int slot;
};

// The slots that visit sees, in order, when it stops at slot `stop`.
template <class Scan>
std::vector<int> visited(Scan scan, int stop) {
  std::vector<int> seen;
  scan([&](int slot) {
    seen.push_back(slot);
    return slot == stop;
  });
  return seen;
}

TEST(MemberList, ScansMatchAPlainLoop) {
  std::mt19937_64 random(7);
  for (int length = 0; length <= 13; ++length) {
    for (int round = 0; round < 20; ++round) {
      member_list list;
      std::vector<plain_member> plain;
      std::vector<int> place(64, -1);
      for (int slot = 0; slot < length + 3; ++slot) {
        // Few bits, so that many summaries hold or lie inside others.
        const std::uint64_t summary = random() & random() & random();
        list.add(summary, slot, place);
        plain.push_back({summary, slot});
      }
      for (int k = 0; k < 3; ++k) {
        const int slot = plain[random() % plain.size()].slot;
        list.drop(slot, place);
        for (std::size_t i = 0; i < plain.size(); ++i)
          if (plain[i].slot == slot) {
            plain[i] = plain.back();
            plain.pop_back();
            break;
          }
      }
      ASSERT_EQ(list.members().size(), plain.size());
      const std::uint64_t probe = random() | random();
      const int stop = plain.empty() ? -1 : plain[random() % plain.size()].slot;
      std::vector<int> holding, inside;
      for (const plain_member& m : plain) {
        if ((probe & ~m.summary) == 0) holding.push_back(m.slot);
        if ((m.summary & ~probe) == 0) inside.push_back(m.slot);
      }
      const auto until_stop = [stop](std::vector<int> all) {
        for (std::size_t i = 0; i < all.size(); ++i)
          if (all[i] == stop) all.resize(i + 1);
        return all;
      };
      EXPECT_EQ(visited([&](auto v) { return list.any_holding(probe, v); }, stop),
                until_stop(holding));
      EXPECT_EQ(visited([&](auto v) { return list.any_inside(probe, v); }, stop),
                until_stop(inside));
    }
  }
}

}  // namespace
