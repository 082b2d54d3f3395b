// The limit paths of a task of a split search: kept in order however many
// there are, past memory into a temporary file, and a file that cannot be
// made is an error of its own, not lost lines.
#include "netcycles/limit_paths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Paths of 1001 points each, the k-th starting at point k.
std::vector<int> path_number(int k) {
  std::vector<int> points;
  for (int p = 0; p < 1001; ++p) points.push_back(k + p);
  return points;
}

TEST(LimitPaths, ComeBackInOrderAcrossTheTemporaryFile) {
  LIMIT_SPILL_DIRECTORY = "";
  limit_paths limits;
  // Past the words held in memory, several times over.
  const int count = 3000;
  for (int k = 0; k < count; ++k) limits.add_path(path_number(k));
  EXPECT_EQ(limits.words(), static_cast<std::uint64_t>(count) * 1002);
  int seen = 0;
  limits.for_each_path([&](const std::vector<int>& points) {
    EXPECT_EQ(points, path_number(seen)) << "path " << seen;
    ++seen;
  });
  EXPECT_EQ(seen, count);

  // Moved, the paths go along.
  limit_paths moved = std::move(limits);
  seen = 0;
  moved.for_each_path([&](const std::vector<int>&) { ++seen; });
  EXPECT_EQ(seen, count);
}

TEST(LimitPaths, AFileThatCannotBeMadeIsAnError) {
  LIMIT_SPILL_DIRECTORY = "/nonexistent-directory-of-limit-paths";
  limit_paths limits;
  bool failed = false;
  try {
    for (int k = 0; k < 3000; ++k) limits.add_path(path_number(k));
  } catch (const limit_spill_failure& failure) {
    failed = failure.error != 0;
  }
  EXPECT_TRUE(failed);
  LIMIT_SPILL_DIRECTORY = "";
}

}  // namespace
