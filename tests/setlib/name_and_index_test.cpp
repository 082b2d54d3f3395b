// Lookup by name and lookup by index name the same members: the programs
// work by element index throughout and rely on this.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "setlib/listing.h"
#include "setlib/setmanager.h"

namespace {

// Builds each set twice, once through add_to_set by name and once through index_in_universe and
// add_index_to_set, with the hash index and with the scan.
TEST(NameAndIndex, AddingByNameOrByIndexMakesTheSameSets) {
  for (const bool hashed : {true, false}) {
    setlib::setmanager<std::string> manager(0, nullptr);
    manager.use_hash_index(hashed);
    std::vector<std::string> names;
    for (int k = 0; k < 150; ++k) {
      // 37 and 1000 share no factor, so the 150 numbers are distinct and no name is refused as a
      // duplicate. For k = 1 the name is n37, for k = 3 it is 111.
      names.push_back((k % 3 ? "n" : "") + std::to_string(k * 37 % 1000));
      ASSERT_EQ(manager.add_to_universe(names.back()), k);
    }
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
      const setlib::setid by_name = manager.create_set();
      const setlib::setid by_index = manager.create_set();
      std::vector<int> chosen;
      for (int k = 0; k < 150; ++k)
        if (random() % 4 == 0) chosen.push_back(k);
      // Insertion order is mixed so that the result cannot depend on adding members in ascending
      // order.
      std::shuffle(chosen.begin(), chosen.end(), random);
      for (int k : chosen) {
        manager.add_to_set(names[k], by_name);
        manager.add_index_to_set(manager.index_in_universe(names[k]), by_index);
      }
      EXPECT_EQ(manager.are_sets_equal(by_name, by_index), 1);
      EXPECT_EQ(manager.get_set_cardinality(by_name), manager.get_set_cardinality(by_index));
      manager.destroy_set(by_name);
      manager.destroy_set(by_index);
    }
  }
}

TEST(NameAndIndex, ListingNamesIsListingIndicesThroughTheUniverse) {
  setlib::setmanager<std::string> manager(0, nullptr);
  // Names run against the indices: p99 has index 0 and p0 has index 99. A listing in name order
  // instead of index order would therefore fail.
  for (int k = 0; k < 100; ++k) manager.add_to_universe("p" + std::to_string(99 - k));
  std::mt19937 random(9);
  for (int round = 0; round < 30; ++round) {
    const setlib::setid s = manager.create_set();
    for (int k = 0; k < 100; ++k)
      if (random() % 3 == 0) manager.add_index_to_set(k, s);
    const std::vector<int> indices = setlib::indices_of(s, manager);
    std::vector<std::string> via_indices;
    for (int i : indices) via_indices.push_back(manager.element_at(i));
    std::vector<std::string> visited;
    manager.for_each_index(s, [&](int i) { visited.push_back(manager.element_at(i)); });
    std::string* raw = nullptr;
    const int count = manager.get_set_elements(raw, s);
    // The array belongs to the caller, so the elements are copied out before it is released with
    // delete[].
    const std::vector<std::string> elements(raw, raw + count);
    delete[] raw;
    EXPECT_EQ(elements, via_indices);
    EXPECT_EQ(visited, via_indices);
    for (std::size_t k = 0; k < indices.size(); ++k)
      EXPECT_EQ(manager.index_in_universe(elements[k]), indices[k]);
    std::string first;
    // The return value tells whether there was a first element; only then is the string compared.
    EXPECT_EQ(manager.get_first_element(first, s), indices.empty() ? 0 : 1);
    if (!indices.empty()) {
      EXPECT_EQ(first, via_indices.front());
    }
    manager.destroy_set(s);
  }
}

}  // namespace
