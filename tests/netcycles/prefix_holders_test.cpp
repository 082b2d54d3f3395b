// The members found for a path against a plain check of every member, over
// runs of paths that share prefixes as a depth-first search's do, and paths
// that do not, with members added, dropped, their slots used again, and
// start points changed.
#include "netcycles/prefix_holders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kPoints = 14;

struct model_member {
  int slot;
  std::vector<char> holds;  // by point
};

// A path from point 0 that keeps the first `keep` points of `before`.
std::vector<int> next_path(const std::vector<int>& before, int keep, int size,
                           std::mt19937& random) {
  keep = std::min({keep, size, static_cast<int>(before.size())});
  std::vector<int> path(before.begin(), before.begin() + keep);
  if (path.empty()) path.push_back(0);
  std::vector<char> used(kPoints, 0);
  for (int v : path) used[v] = 1;
  while (static_cast<int>(path.size()) < size) {
    const int v = 1 + static_cast<int>(random() % (kPoints - 1));
    if (!used[v]) {
      used[v] = 1;
      path.push_back(v);
    }
  }
  return path;
}

struct holds_case {
  const char* name;
  int rounds;
  int keep_least;   // points kept from the path before: from this many
  int keep_most;    // up to this many
  int drop_chance;  // in 100, per round
};

TEST(PrefixHolders, FindsExactlyTheMembersThatHoldThePath) {
  const holds_case cases[] = {
      {"search order", 4000, 0, kPoints, 30},
      {"unrelated paths", 2000, 0, 1, 30},
      {"many drops, so slots come back", 4000, 0, kPoints, 90},
      {"few drops", 4000, 0, kPoints, 3},
      {"one path grown and cut, so stale entries pile up", 4000, kPoints, kPoints, 50},
  };
  for (const holds_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(11);
    prefix_holders holders;
    std::vector<model_member> members;
    std::vector<int> free_slots;  // the slot freed last comes back first
    int fresh = 0;
    std::vector<int> path;
    for (int round = 0; round < c.rounds; ++round) {
      if (round % 700 == 699) {  // the next start point
        holders.clear();
        members.clear();
        free_slots.clear();
        fresh = 0;
      }
      const int size = 3 + static_cast<int>(random() % 8);
      path = next_path(path,
                       c.keep_least + static_cast<int>(random() % (c.keep_most - c.keep_least + 1)),
                       size, random);
      std::vector<int> found;
      holders.follow(
          path.data(), size,
          [&](int slot, int point) {
            for (const model_member& m : members)
              if (m.slot == slot) return m.holds[point] != 0;
            ADD_FAILURE() << "asked about slot " << slot << ", which is no member";
            return false;
          },
          [&](int slot) { found.push_back(slot); });
      std::vector<int> expected;
      for (const model_member& m : members)
        if (std::all_of(path.begin(), path.end(), [&](int v) { return m.holds[v] != 0; }))
          expected.push_back(m.slot);
      std::sort(found.begin(), found.end());
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(found, expected) << "round " << round;

      if (random() % 2 == 0) {  // a member that holds the path, and maybe more
        model_member m{-1, std::vector<char>(kPoints, 0)};
        for (int v : path) m.holds[v] = 1;
        for (int v = 1; v < kPoints; ++v)
          if (random() % 3 == 0) m.holds[v] = 1;
        if (free_slots.empty()) {
          m.slot = fresh++;
        } else {
          m.slot = free_slots.back();
          free_slots.pop_back();
        }
        holders.add(m.slot);
        members.push_back(m);
      }
      while (!members.empty() && static_cast<int>(random() % 100) < c.drop_chance) {
        const std::size_t at = random() % members.size();
        holders.drop(members[at].slot);
        free_slots.push_back(members[at].slot);
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
  }
}

}  // namespace
