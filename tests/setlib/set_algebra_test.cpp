/*
 * Checks subset, equality and intersection queries, union, copy, cardinality and emptying, often
 * on two sets whose word counts differ. A table of cases feeds one parameterized test, which
 * builds both sets in a new manager and asks each question in both argument orders. The plain
 * tests after it cover what the table cannot show: which slot a result takes, how many words it
 * has, and whether its operands stay intact. Results are read back through members, an ascending
 * list of indices, next to the word count and the cardinality, since each of these can be wrong on
 * its own.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "setlib/setmanager.h"
#include "support.h"

namespace {

using setlib::setid;
using setlib::setmanager;
using setlib_test::make_set;
using setlib_test::members;
using Names = setmanager<std::string>;
using Members = std::vector<int>;

// Two sets given by their members and word counts, and the answers of the
// three queries in both argument orders (equality and intersection are
// symmetric, so one answer each).
struct query_case {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* name;
  std::vector<int> a;
  // The exact number of words in use, not a minimum; member 40 needs at least 2, since 40 / 32 is
  // 1.
  int a_words;
  std::vector<int> b;
  int b_words;
  int a_in_b;
  int b_in_a;
  int equal;
  int intersect;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const query_case& c, std::ostream* os) { *os << c.name; }

class Queries : public testing::TestWithParam<query_case> {};

// The words are made first, on an empty set, and the members are added afterwards. A case that
// gives too few words for its highest member therefore fails here, not in a query.
setid build(Names& m, const std::vector<int>& elems, int words) {
  const setid s = make_set(m, {}, words);
  for (int e : elems) m.add_index_to_set(e, s);
  EXPECT_EQ(m.get_nwords(s), words);
  return s;
}

TEST_P(Queries, AnswerInBothOrders) {
  const query_case& c = GetParam();
  Names m(-1, nullptr);
  const setid a = build(m, c.a, c.a_words);
  const setid b = build(m, c.b, c.b_words);
  EXPECT_EQ(m.is_subset(a, b), c.a_in_b);
  EXPECT_EQ(m.is_subset(b, a), c.b_in_a);
  EXPECT_EQ(m.are_sets_equal(a, b), c.equal);
  EXPECT_EQ(m.are_sets_equal(b, a), c.equal);
  EXPECT_EQ(m.do_sets_intersect(a, b), c.intersect);
  EXPECT_EQ(m.do_sets_intersect(b, a), c.intersect);
  // The queries must leave both operands as they were.
  EXPECT_EQ(members(m, a), c.a);
  EXPECT_EQ(members(m, b), c.b);
}

// Several cases defeat a shortcut. In ExtraWordOfTheSubsetCandidate, {0, 40} has fewer members
// than {0, 1, 2} and its word 0 fits inside b's, so only bit 8 of word 1, which b does not have,
// makes the answer 0.
const query_case kQueryCases[] = {
    // a's count does not exceed b's; the answer is in a's second word.
    {"HighMemberAgainstLowPair", {40}, 2, {0, 1}, 1, 0, 0, 0, 0},
    {"SameMembersMoreWords", {0}, 1, {0}, 2, 1, 1, 1, 1},
    {"EmptiedAgainstFresh", {}, 3, {}, 0, 1, 1, 1, 0},
    {"LargerCount", {0, 1, 2}, 1, {0, 1}, 1, 0, 1, 0, 1},
    {"EmptyAgainstMembers", {}, 0, {5, 70}, 3, 1, 0, 0, 0},
    {"SignBit", {31}, 1, {31, 32}, 2, 1, 0, 0, 1},
    {"SameCountOtherWord", {3}, 1, {35}, 2, 0, 0, 0, 0},
    {"SameCountShiftedWords", {64}, 3, {0}, 1, 0, 0, 0, 0},
    {"MeetInLastWordOnly", {1, 64}, 3, {2, 64}, 3, 0, 0, 0, 1},
    {"ExtraWordOfTheSubsetCandidate", {0, 40}, 2, {0, 1, 2}, 1, 0, 0, 0, 1},
    {"SubsetOfALongerSet", {1}, 1, {1, 100}, 4, 1, 0, 0, 1},
    {"EqualLongSets", {5, 70}, 3, {5, 70}, 3, 1, 1, 1, 1},
    {"Disjoint", {0}, 1, {1}, 1, 0, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, Queries, testing::ValuesIn(kQueryCases),
                         [](const testing::TestParamInfo<query_case>& info) {
                           return std::string(info.param.name);
                         });

// Both arguments are the same handle. An empty set is a subset of itself and equal to itself, yet
// does not intersect itself, so intersection cannot simply answer 1 for equal handles.
TEST(SameSetQueries, AnswerWithoutTheOtherSet) {
  Names m(-1, nullptr);
  const setid full = make_set(m, {7, 90});
  const setid empty = make_set(m, {}, 2);
  EXPECT_EQ(m.is_subset(full, full), 1);
  EXPECT_EQ(m.are_sets_equal(full, full), 1);
  EXPECT_EQ(m.do_sets_intersect(full, full), 1);
  EXPECT_EQ(m.is_subset(empty, empty), 1);
  EXPECT_EQ(m.are_sets_equal(empty, empty), 1);
  EXPECT_EQ(m.do_sets_intersect(empty, empty), 0);
}

TEST(Union, HasEveryMemberAndTheLargerWordCount) {
  Names m(-1, nullptr);
  const setid low = make_set(m, {0});
  const setid high = make_set(m, {40});
  for (const auto& args : {std::pair<setid, setid>{low, high}, {high, low}}) {
    const setid r = m.union_sets(args.first, args.second);
    EXPECT_EQ(r.univ_id, m.get_univ_id());
    EXPECT_EQ(members(m, r), (Members{0, 40}));
    EXPECT_EQ(m.get_nwords(r), 2);
    EXPECT_EQ(m.get_set_cardinality(r), 2);
    // Frees the slot so that the second argument order builds its result in a used slot.
    m.destroy_set(r);
  }
  EXPECT_EQ(members(m, low), Members{0});
  EXPECT_EQ(members(m, high), Members{40});
  EXPECT_EQ(m.get_nwords(low), 1);

  // Zero high words still count.
  const setid wide_empty = make_set(m, {}, 3);
  const setid r = m.union_sets(low, wide_empty);
  EXPECT_EQ(m.get_nwords(r), 3);
  EXPECT_EQ(m.get_set_cardinality(r), 1);
  EXPECT_EQ(members(m, r), Members{0});

  // 31 and 63 are the top bits of words 0 and 1. A union of a set with itself is still a new set,
  // and its members are counted once: 2, not 4.
  const setid signs = make_set(m, {31, 63});
  const setid s = m.union_sets(signs, signs);
  EXPECT_NE(s.slot, signs.slot);
  EXPECT_EQ(members(m, s), (Members{31, 63}));
  EXPECT_EQ(m.get_set_cardinality(s), 2);
}

TEST(Union, TakesTheSlotFreedLastOrTheNextFresh) {
  Names m(-1, nullptr);
  const setid a = make_set(m, {1});
  const setid b = make_set(m, {2});
  const setid c = make_set(m, {3});
  // Slot 0 is freed before slot 2, so the unions take 2, then 0, then the fresh slot 3.
  m.destroy_set(a);
  m.destroy_set(c);
  EXPECT_EQ(m.union_sets(b, b).slot, c.slot);
  EXPECT_EQ(m.union_sets(b, b).slot, a.slot);
  EXPECT_EQ(m.union_sets(b, b).slot, 3);
}

// The new set may grow the sets table and move every record.
TEST(Union, AndCopyWhenTheTableGrows) {
  Names m(-1, nullptr);
  std::vector<setid> sets;
  for (int i = 0; i < 16; ++i) sets.push_back(make_set(m, {i, 100 + i}));
  const setid u = m.union_sets(sets[3], sets[15]);
  EXPECT_EQ(u.slot, 16);
  EXPECT_EQ(members(m, u), (Members{3, 15, 103, 115}));
  // The union took slot 16, so these fifteen sets fill 17 to 31 and the copy is made in slot 32,
  // past another doubling of the count.
  for (int i = 0; i < 15; ++i) sets.push_back(m.create_set());
  const setid copy = m.create_set(sets[7]);
  EXPECT_EQ(copy.slot, 32);
  EXPECT_EQ(members(m, copy), (Members{7, 107}));
  EXPECT_EQ(members(m, sets[15]), (Members{15, 115}));
}

TEST(Copy, DestinationKeepsItsWordsAndTakesTheSourceCount) {
  Names m(-1, nullptr);
  const setid dest = make_set(m, {5, 70});
  const setid source = make_set(m, {1});
  // The destination has three words and the source one, so words 1 and 2 must be cleared or 70
  // would remain a member.
  m.copy_set(dest, source);
  EXPECT_EQ(members(m, dest), Members{1});
  EXPECT_EQ(m.get_nwords(dest), 3);
  EXPECT_EQ(m.get_set_cardinality(dest), 1);
  EXPECT_EQ(m.is_index_in_set(70, dest), 0);
  EXPECT_EQ(members(m, source), Members{1});
  EXPECT_EQ(m.get_nwords(source), 1);

  const setid wide = make_set(m, {0, 70});
  const setid fresh = m.create_set();
  m.copy_set(fresh, wide);
  EXPECT_EQ(m.get_nwords(fresh), 3);
  EXPECT_EQ(members(m, fresh), (Members{0, 70}));
  EXPECT_EQ(m.get_set_cardinality(fresh), 2);
  // A later change to the copy must not reach the source, so the two cannot share words.
  m.add_index_to_set(9, fresh);
  EXPECT_EQ(members(m, wide), (Members{0, 70}));

  // Copying a set onto itself must not clear the words before they are read.
  m.copy_set(wide, wide);
  EXPECT_EQ(members(m, wide), (Members{0, 70}));
  EXPECT_EQ(m.get_nwords(wide), 3);
  EXPECT_EQ(m.get_set_cardinality(wide), 2);
}

TEST(Copy, CreateFromASetTakesItsMembersAndWords) {
  Names m(-1, nullptr);
  // Member 33 needs only two words; the copy must take all four.
  const setid s = make_set(m, {2, 33}, 4);
  const setid c = m.create_set(s);
  EXPECT_EQ(c.slot, 1);
  EXPECT_EQ(members(m, c), (Members{2, 33}));
  EXPECT_EQ(m.get_nwords(c), 4);
  EXPECT_EQ(m.get_set_cardinality(c), 2);
  EXPECT_EQ(m.are_sets_equal(c, s), 1);
}

TEST(Cardinality, CountsTheSignBit) {
  Names m(-1, nullptr);
  const setid s = make_set(m, {31, 32});
  EXPECT_EQ(m.compute_cardinality(s), 2);
  EXPECT_EQ(m.get_set_cardinality(s), 2);
  const setid wide_empty = make_set(m, {}, 3);
  EXPECT_EQ(m.compute_cardinality(wide_empty), 0);
}

TEST(MakeEmpty, ClearsMembersAndKeepsWords) {
  Names m(-1, nullptr);
  const setid s = make_set(m, {0, 31, 70});
  const setid other = make_set(m, {4});
  const setid fresh = m.create_set();
  m.make_set_empty(s);
  EXPECT_EQ(m.get_set_cardinality(s), 0);
  EXPECT_EQ(m.get_nwords(s), 3);
  EXPECT_EQ(members(m, s), Members{});
  // Three zero words are compared with a set of one word and then with one that has no words.
  EXPECT_EQ(m.is_subset(s, other), 1);
  EXPECT_EQ(m.is_subset(s, fresh), 1);
  EXPECT_EQ(m.are_sets_equal(s, fresh), 1);
  EXPECT_EQ(m.do_sets_intersect(s, s), 0);
  // Index 40 lies in word 1, which is still in use, so no word is added.
  m.add_index_to_set(40, s);
  EXPECT_EQ(members(m, s), Members{40});
  EXPECT_EQ(m.get_nwords(s), 3);
}

}  // namespace
