// Long random runs checked against plain models: std::set for the members,
// a free-slot stack for the slot numbers, and the scanning lookup for the
// hash index.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "setlib/setmanager.h"
#include "support.h"

namespace {

using setlib::setid;
using setlib::setmanager;
using setlib_test::members;
using Names = setmanager<std::string>;

// Expected state of one set. Its word count is kept apart from its members because removing or
// clearing members does not lower it.
struct model_set {
  std::set<int> elems;
  int nwords = 0;
};

// Predicts slot numbers: released slots come back last in, first out, and otherwise the next
// unused number is taken. No capacity is needed, because growth does not change this order.
class SetModel {
 public:
  int next_slot() {
    if (free_slots.empty()) return fresh++;
    const int slot = free_slots.back();
    free_slots.pop_back();
    return slot;
  }
  void release(int slot) {
    live.erase(slot);
    free_slots.push_back(slot);
  }
  // Keyed by slot and therefore ordered, so the same random numbers pick the same sets in each
  // run.
  std::map<int, model_set> live;

 private:
  std::vector<int> free_slots;
  int fresh = 0;
};

// Number of words needed to hold the bit for index: indices 0 to INT_BITS - 1 need one word, and
// INT_BITS itself needs two.
int words_for(int index) { return index / setlib::INT_BITS + 1; }

// Reads the set by two routes, members and for_each_index, and checks the cardinality and word
// count as well. The model's std::set is sorted, so both listings must come in ascending order.
void expect_matches(Names& m, int univ, int slot, const model_set& want) {
  const setid s{slot, univ};
  const std::vector<int> got = members(m, s);
  EXPECT_EQ(got, std::vector<int>(want.elems.begin(), want.elems.end())) << "slot " << slot;
  EXPECT_EQ(m.get_set_cardinality(s), static_cast<int>(want.elems.size())) << "slot " << slot;
  EXPECT_EQ(m.get_nwords(s), want.nwords) << "slot " << slot;
  std::vector<int> visited;
  m.for_each_index(s, [&visited](int i) { visited.push_back(i); });
  EXPECT_EQ(visited, got) << "slot " << slot;
}

TEST(RandomRun, SetsFollowTheModel) {
  Names m(-1, nullptr);
  const int univ = m.get_univ_id();
  SetModel model;
  std::mt19937 rng(20240607u);
  // Needs at least one live set, since it takes a remainder by their number. The loop keeps to
  // this by creating while there are fewer than two and destroying only from twenty upwards.
  auto pick = [&]() {
    auto it = model.live.begin();
    std::advance(it, static_cast<long>(rng() % model.live.size()));
    return it->first;
  };
  // Advances the model's slot counter, so it must be called exactly once for each set the manager
  // creates, in the same order.
  auto fresh_set = [&](int got_slot) -> model_set& {
    EXPECT_EQ(got_slot, model.next_slot());
    return model.live[got_slot];
  };

  // Captured over the whole run, because valid operations must print nothing on either stream.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (int step = 0; step < 4000 && !testing::Test::HasFailure(); ++step) {
    // Unions and copies also create sets and ignore the limit of twenty; above it, operations 0
    // and 1 destroy instead, which keeps the number of sets in check.
    const unsigned op = model.live.size() < 2 ? 0u : static_cast<unsigned>(rng() % 12u);
    if (op <= 1 && model.live.size() < 20) {
      fresh_set(m.create_set().slot) = model_set{};
    } else if (op <= 1) {
      const int a = pick();
      m.destroy_set(setid{a, univ});
      model.release(a);
    } else if (op == 4 && rng() % 2u == 0u) {
      const int a = pick();
      // Zero to eleven indices, possibly with duplicates, so an empty batch is covered. The model
      // adds them one at a time, which is the result the batch call must match.
      std::vector<int> indices(rng() % 12u);
      for (int& i : indices) i = static_cast<int>(rng() % 160u);
      m.add_indices_to_set(indices.data(), static_cast<int>(indices.size()), setid{a, univ});
      for (const int i : indices) {
        model.live[a].elems.insert(i);
        model.live[a].nwords = std::max(model.live[a].nwords, words_for(i));
      }
    } else if (op <= 4) {
      const int a = pick();
      const int i = static_cast<int>(rng() % 160u);
      m.add_index_to_set(i, setid{a, univ});
      model.live[a].elems.insert(i);
      model.live[a].nwords = std::max(model.live[a].nwords, words_for(i));
    } else if (op <= 6) {
      const int a = pick();
      // Indices 160 to 199 are not added anywhere in this run, so some removals aim past the
      // members; they must change neither the members nor the word count.
      const int i = static_cast<int>(rng() % 200u);
      m.remove_index_from_set(i, setid{a, univ});
      model.live[a].elems.erase(i);
    } else if (op == 7) {
      const int a = pick(), b = pick();
      // Both picks are independent, so a set may be united with itself.
      const model_set x = model.live[a], y = model.live[b];
      model_set& r = fresh_set(m.union_sets(setid{a, univ}, setid{b, univ}).slot);
      r.elems = x.elems;
      r.elems.insert(y.elems.begin(), y.elems.end());
      r.nwords = std::max(x.nwords, y.nwords);
    } else if (op == 8) {
      const int a = pick(), b = pick();
      m.copy_set(setid{a, univ}, setid{b, univ});
      model.live[a].elems = model.live[b].elems;
      // The target, a, keeps its words when the source is shorter: with 5 words of its own and 2
      // in b it stays at 5.
      model.live[a].nwords = std::max(model.live[a].nwords, model.live[b].nwords);
    } else if (op == 9) {
      const int b = pick();
      const model_set y = model.live[b];
      // Unlike copy_set, a set created from another takes over exactly that set's word count.
      fresh_set(m.create_set(setid{b, univ}).slot) = y;
    } else if (op == 10) {
      const int a = pick();
      m.make_set_empty(setid{a, univ});
      model.live[a].elems.clear();
    } else {
      const int a = pick(), b = pick();
      const std::set<int>& x = model.live[a].elems;
      const std::set<int>& y = model.live[b].elems;
      const setid sa{a, univ}, sb{b, univ};
      // std::includes asks whether its first range contains the second, so y comes first to test
      // that x is a subset of y.
      EXPECT_EQ(m.is_subset(sa, sb), std::includes(y.begin(), y.end(), x.begin(), x.end()) ? 1 : 0);
      EXPECT_EQ(m.are_sets_equal(sa, sb), x == y ? 1 : 0);
      std::vector<int> common;
      std::set_intersection(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(common));
      EXPECT_EQ(m.do_sets_intersect(sa, sb), common.empty() ? 0 : 1);
    }
    // Checks a random live set, not necessarily the one just changed, so damage to a neighbouring
    // set can show up too.
    const int a = pick();
    expect_matches(m, univ, a, model.live[a]);
  }
  for (const auto& entry : model.live) expect_matches(m, univ, entry.first, entry.second);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

// Runs the same lookups on a manager with the hash index and on one with the
// plain scan, swapping the two halfway so that rebuilding the index is
// covered too. Results and diagnostics must be the same.
template <class T>
void compare_lookups(const std::function<T(int)>& element) {
  // Kind 0 adds the element to the universe, 1 looks it up and 2 adds it to one of three sets.
  struct op {
    unsigned kind;
    int elem;
    int set;
  };
  std::mt19937 rng(77u);
  // Drawn once, before either run, so both managers see the same 1500 operations.
  std::vector<op> ops(1500);
  for (op& o : ops)
    o = op{static_cast<unsigned>(rng() % 3u), static_cast<int>(rng() % 60u),
           static_cast<int>(rng() % 3u)};

  struct outcome {
    std::vector<int> results;
    std::string err;
  };
  auto run = [&](bool hashed) {
    // Three elements are present from the start, so adding one of them again is refused even early
    // in the run.
    std::vector<T> initial = {element(0), element(1), element(2)};
    setmanager<T> m(3, initial.data());
    m.use_hash_index(hashed);
    const setid sets[3] = {m.create_set(), m.create_set(), m.create_set()};
    outcome o;
    testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < ops.size(); ++i) {
      // At operation 750 the lookup method is switched; the run that started with the scan must
      // then index a universe that is already filled.
      if (i == ops.size() / 2) m.use_hash_index(!hashed);
      const op& x = ops[i];
      const T e = element(x.elem);
      if (x.kind == 0) {
        o.results.push_back(m.add_to_universe(e));
      } else if (x.kind == 1) {
        o.results.push_back(m.index_in_universe(e));
      } else {
        m.add_to_set(e, sets[x.set]);
        o.results.push_back(m.get_set_cardinality(sets[x.set]));
      }
    }
    o.err = testing::internal::GetCapturedStderr();
    // Each operation above pushed one result, so the universe size lands at position ops.size(),
    // where the last check of the test reads it.
    o.results.push_back(m.get_universe_size());
    for (const setid& s : sets) {
      const std::vector<int> got = members(m, s);
      o.results.insert(o.results.end(), got.begin(), got.end());
      // Separates the member lists. Without it, a member moving from the end of one list to the
      // start of the next would go unnoticed.
      o.results.push_back(-100);
    }
    return o;
  };
  const outcome with_index = run(true);
  const outcome with_scan = run(false);
  EXPECT_EQ(with_index.results, with_scan.results);
  EXPECT_EQ(with_index.err, with_scan.err);
  // The sequence must exercise the refusals and reach most of the pool.
  EXPECT_NE(with_scan.err.find("is already in the universe"), std::string::npos);
  EXPECT_NE(with_scan.err.find("not present in the universe"), std::string::npos);
  EXPECT_GT(with_scan.results[ops.size()], 40);
}

TEST(HashIndex, SameResultsAsTheScan) {
  compare_lookups<std::string>([](int i) { return "node" + std::to_string(i); });
  // Gives integers from -100 to 313, so negative elements are looked up as well.
  compare_lookups<int>([](int i) { return 7 * i - 100; });
}

}  // namespace
