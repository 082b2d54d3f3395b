// What carries a split search's closed paths to its lanes, and the lane that
// finds chorded holders: paths come back from their blocks as they went in,
// and each chorded path is claimed by exactly the first later path whose
// points it holds, against a plain check of every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "netcycles/chorded_holders.h"
#include "netcycles/path_records.h"

namespace {

std::vector<int> random_path(int points, int size, std::mt19937& random) {
  std::vector<int> all(static_cast<std::size_t>(points));
  for (int v = 0; v < points; ++v) all[static_cast<std::size_t>(v)] = v;
  std::shuffle(all.begin(), all.end(), random);
  return std::vector<int>(all.begin(), all.begin() + size);
}

TEST(PathRecords, GiveBackEveryPathInOrderAcrossBlocks) {
  std::mt19937 random(5);
  struct added {
    int number;
    std::uint64_t hash;
    bool chord;
    std::vector<int> points;
  };
  std::vector<added> paths;
  path_records records;
  // Enough paths, long and short, to fill many blocks and leave room at
  // the end of some that the next path does not fit; some of them through
  // points past 16 bits, which take two units a point.
  for (int number = 0; number < 6000; ++number) {
    const int size = 3 + static_cast<int>(random() % 997);
    const std::uint64_t hash = (static_cast<std::uint64_t>(random()) << 32) | random();
    added path{number * 389, hash, random() % 2 == 0, random_path(1000, size, random)};
    // Up to 3 million, and just below 65536.
    for (int& v : path.points) v = number % 7 == 3 ? v * 2999 : number % 5 == 0 ? v + 64536 : v;
    records.add(path.number, path.hash, path.chord, path.points.data(), size);
    paths.push_back(std::move(path));
  }
  EXPECT_GT(records.words(), 0u);
  std::size_t next = 0;
  std::vector<int> room;
  records.for_each(room,
                   [&](int number, std::uint64_t hash, bool chord, const int* points, int size) {
                     ASSERT_LT(next, paths.size());
                     const added& want = paths[next++];
                     EXPECT_EQ(number, want.number);
                     EXPECT_EQ(hash, want.hash);
                     EXPECT_EQ(chord, want.chord);
                     EXPECT_EQ(std::vector<int>(points, points + size), want.points);
                   });
  EXPECT_EQ(next, paths.size());
  records.release();
  EXPECT_TRUE(records.empty());
}

// Paths from start point 0, as a search offers them: runs that share
// prefixes, so that the holders' levels move as they do in a search.
struct offered_path {
  std::vector<int> points;
  bool chord;
};

std::vector<offered_path> offered_paths(int points, int count, std::mt19937& random) {
  std::vector<offered_path> paths;
  std::vector<int> before{0};
  for (int k = 0; k < count; ++k) {
    const int size = 3 + static_cast<int>(random() % 6);
    std::vector<int> path(before.begin(),
                          before.begin() + std::min<std::size_t>(before.size(), random() % 5 + 1));
    path.resize(std::min<std::size_t>(path.size(), static_cast<std::size_t>(size)));
    std::vector<char> used(static_cast<std::size_t>(points), 0);
    for (const int v : path) used[static_cast<std::size_t>(v)] = 1;
    // Few points in play, so that paths often lie inside earlier ones.
    const int in_play = std::min(points, 12);
    while (static_cast<int>(path.size()) < size) {
      // Far apart numbers where there are many points, so that 64-bit
      // summaries do not settle it.
      const int v = (1 + static_cast<int>(random() % (in_play - 1))) * (points / in_play);
      if (used[static_cast<std::size_t>(v)]) continue;
      used[static_cast<std::size_t>(v)] = 1;
      path.push_back(v);
    }
    paths.push_back({path, random() % 3 != 0});
    before = path;
  }
  return paths;
}

TEST(ChordedHolders, ClaimEachChordedPathByTheFirstLaterPathItHolds) {
  for (const int points : {20, 64, 200, 1000}) {
    SCOPED_TRACE(points);
    std::mt19937 random(static_cast<unsigned>(points));
    const std::vector<offered_path> paths = offered_paths(points, 3000, random);
    chorded_holders holders(points);
    std::vector<std::pair<int, int>> claims;
    for (std::size_t k = 0; k < paths.size(); ++k)
      holders.offer(static_cast<int>(k), paths[k].points.data(),
                    static_cast<int>(paths[k].points.size()), paths[k].chord,
                    [&](int member, int by) { claims.emplace_back(member, by); });
    std::vector<std::pair<int, int>> expected;
    for (std::size_t m = 0; m < paths.size(); ++m) {
      if (!paths[m].chord) continue;
      const std::vector<int>& member = paths[m].points;
      for (std::size_t by = m + 1; by < paths.size(); ++by) {
        const std::vector<int>& later = paths[by].points;
        const bool held = std::all_of(later.begin(), later.end(), [&](int v) {
          return std::find(member.begin(), member.end(), v) != member.end();
        });
        if (held) {
          expected.emplace_back(static_cast<int>(m), static_cast<int>(by));
          break;
        }
      }
    }
    std::sort(claims.begin(), claims.end());
    EXPECT_EQ(claims, expected);
    EXPECT_FALSE(expected.empty());
  }
}

}  // namespace
