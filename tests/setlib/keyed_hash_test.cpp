// The universe's keyed hash: the published SipHash vector, hashes that move
// with the key, lookups that do not, and collisions found under one key that
// spread out under another.
#include "setlib/keyed_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "setlib/setmanager.h"
#include "setlib/universe_index.h"

namespace {

const setlib::hash_key kFirst{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
const setlib::hash_key kSecond{0x243f6a8885a308d3ull, 0x13198a2e03707344ull};

TEST(KeyedHash, SipHashTwoFourMatchesThePublishedVector) {
  // Key 00 .. 0f, message 00 .. 0e.
  unsigned char message[15];
  for (int k = 0; k < 15; ++k) message[k] = static_cast<unsigned char>(k);
  EXPECT_EQ((setlib::siphash<2, 4>(message, sizeof message, kFirst)), 0xa129ca6149be45e5ull);
}

TEST(KeyedHash, HashesDifferBetweenKeys) {
  setlib::universe_index<std::string> first, second;
  first.use_key(kFirst);
  second.use_key(kSecond);
  int same = 0;
  for (int k = 0; k < 1000; ++k) {
    const std::string name = std::to_string(k);
    if (first.hash_of(name) == second.hash_of(name)) ++same;
  }
  EXPECT_LE(same, 1);
}

TEST(KeyedHash, LookupsAreTheSameUnderEveryKey) {
  std::vector<std::string> names;
  for (int k = 0; k < 500; ++k) names.push_back("p" + std::to_string(k * 7919 % 100003));
  setlib::setmanager<std::string> first(0, nullptr), second(0, nullptr);
  first.use_hash_key(kFirst);
  second.use_hash_key(kSecond);
  for (const std::string& name : names) {
    EXPECT_EQ(first.add_to_universe(name), second.add_to_universe(name));
    EXPECT_EQ(first.index_in_universe(name), second.index_in_universe(name));
  }
  for (int k = 0; k < 1000; ++k) {
    const std::string probe = "p" + std::to_string(k);
    EXPECT_EQ(first.index_in_universe(probe), second.index_in_universe(probe)) << probe;
  }
}

// The attack on an unkeyed hash, made here with the key known: names whose
// hashes agree in their low 10 bits under one key. Under another key they
// land apart.
TEST(KeyedHash, CollisionsUnderOneKeySpreadUnderAnother) {
  setlib::universe_index<std::string> known, unknown;
  known.use_key(kFirst);
  unknown.use_key(kSecond);
  const std::uint32_t low_bits = 1023;
  const std::uint32_t target = known.hash_of("seed") & low_bits;
  std::vector<std::string> crafted;
  for (long long k = 0; crafted.size() < 200; ++k) {
    const std::string name = "x" + std::to_string(k);
    if ((known.hash_of(name) & low_bits) == target) crafted.push_back(name);
  }
  std::map<std::uint32_t, int> buckets;
  int most = 0;
  for (const std::string& name : crafted)
    most = std::max(most, ++buckets[unknown.hash_of(name) & low_bits]);
  // 200 names in 1024 buckets: a bucket of 5 has a chance near 1 in 10^4.
  EXPECT_LE(most, 5);
}

}  // namespace
