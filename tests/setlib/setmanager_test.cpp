/*
 * Exercises the manager's bookkeeping: universe ids, the slots of sets and collections, words that
 * grow on demand, listings, and universes of named elements. Tests make a manager, change sets or
 * collections through setid and colid handles, and compare slots, word counts and members after
 * each stage. Much of the checking concerns state that outlives an operation: freed slots come
 * back last freed first, reused slots must start empty, and growth must keep earlier contents.
 * Listing calls hand back arrays through a pointer argument, and the caller releases them with
 * delete[].
 */
#include "setlib/setmanager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support.h"

namespace {

using setlib::colid;
using setlib::setid;
using setlib::setmanager;
using setlib_test::make_set;
using setlib_test::members;
using Names = setmanager<std::string>;
using Ints = setmanager<int>;

// Gives "n0", "n1" and so on, so an element's name shows the index it should have.
std::vector<std::string> numbered_names(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("n" + std::to_string(i));
  return names;
}

TEST(UniverseId, StartsAtZeroPerElementType) {
  // A fresh process, so that no other test has constructed a manager yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A failed expectation inside the child would not reach this process, so each check sets its own
  // bit of the exit status; status 6 would mean that the second and third checks failed. The first
  // manager is destroyed before the second is made, which shows that an id is not given back.
  EXPECT_EXIT(
      {
        int wrong = 0;
        {
          Names first(0, nullptr);
          if (first.get_univ_id() != 0) wrong |= 1;
        }
        Names second(-1, nullptr);
        if (second.get_univ_id() != 1) wrong |= 2;
        Ints other(0, nullptr);
        if (other.get_univ_id() != 0) wrong |= 4;
        Names third(0, nullptr);
        if (third.get_univ_id() != 2) wrong |= 8;
        std::exit(wrong);
      },
      testing::ExitedWithCode(0), "");
}

// Other tests in this process may already have taken ids, so only differences are compared. The
// Ints managers made between a and b must not use up a Names id.
TEST(UniverseId, EachManagerTakesTheNextIdOfItsOwnType) {
  Names a(0, nullptr);
  Ints x(-1, nullptr);
  int elems[] = {4, 5};
  Ints y(2, elems);
  Names b(-1, nullptr);
  EXPECT_EQ(b.get_univ_id(), a.get_univ_id() + 1);
  EXPECT_EQ(y.get_univ_id(), x.get_univ_id() + 1);
  EXPECT_EQ(a.create_set().univ_id, a.get_univ_id());
  EXPECT_EQ(b.create_col().univ_id, b.get_univ_id());
}

TEST(SetSlots, FreshAscendingThenLastFreedFirst) {
  Names m(-1, nullptr);
  const setid s0 = m.create_set();
  const setid s1 = m.create_set();
  EXPECT_EQ(s0.slot, 0);
  EXPECT_EQ(s1.slot, 1);
  m.add_index_to_set(3, s0);
  m.destroy_set(s0);
  // Slot 0 held member 3 before it was freed; the new set there must not inherit it.
  const setid again = m.create_set();
  EXPECT_EQ(again.slot, 0);
  EXPECT_EQ(m.get_set_cardinality(again), 0);
  EXPECT_EQ(m.create_set().slot, 2);

  // Slot 1 is freed first and slot 0 second, so they return as 0, then 1, and only then is slot 3
  // opened.
  m.destroy_set(s1);
  m.destroy_set(again);
  EXPECT_EQ(m.create_set().slot, 0);
  EXPECT_EQ(m.create_set().slot, 1);
  EXPECT_EQ(m.create_set().slot, 3);
}

// Index 64 + i falls in word 2, so each set has three words to carry through the growth.
TEST(SetSlots, SeventeenthSetAfterGrowthKeepsEarlierSets) {
  Names m(-1, nullptr);
  std::vector<setid> sets;
  for (int i = 0; i < 17; ++i) {
    sets.push_back(m.create_set());
    EXPECT_EQ(sets.back().slot, i);
    // Several words each, so a shallow copy in the growth would show.
    m.add_index_to_set(i, sets.back());
    m.add_index_to_set(64 + i, sets.back());
  }
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(members(m, sets[i]), (std::vector<int>{i, 64 + i})) << "slot " << i;
    EXPECT_EQ(m.get_nwords(sets[i]), 3);
  }
  // Removing from slot 0 must leave slot 1 alone; words shared between records would show here.
  m.remove_index_from_set(64, sets[0]);
  EXPECT_EQ(members(m, sets[1]), (std::vector<int>{1, 65}));
}

TEST(SetSlots, ReusedSlotStartsEmptyAndGrowsItsWordsAgain) {
  Names m(-1, nullptr);
  const setid old = make_set(m, {1, 100});
  ASSERT_EQ(m.get_nwords(old), 4);
  m.destroy_set(old);

  const setid s = m.create_set();
  ASSERT_EQ(s.slot, old.slot);
  EXPECT_EQ(m.get_nwords(s), 0);
  EXPECT_EQ(members(m, s), std::vector<int>{});
  // The old set had four words, indices 0 to 127; the range to 159 also asks about a word that was
  // never in use.
  for (int i = 0; i < 160; ++i) EXPECT_EQ(m.is_index_in_set(i, s), 0) << i;

  // Words come back as positions 0, 1, 2 ... only if the destroy released
  // them from the highest down.
  m.add_index_to_set(5, s);
  EXPECT_EQ(m.get_nwords(s), 1);
  // Index 70 is in word 2, so words 1 and 2 are both added, and both must be zero: the old members
  // 1 and 100 stay absent.
  m.add_index_to_set(70, s);
  EXPECT_EQ(m.get_nwords(s), 3);
  EXPECT_EQ(members(m, s), (std::vector<int>{5, 70}));
  EXPECT_EQ(m.is_index_in_set(1, s), 0);
  EXPECT_EQ(m.is_index_in_set(100, s), 0);
}

TEST(SetSlots, ReleasedStorageKeepsTheSlotTakenAndTheSetUsable) {
  Names m(-1, nullptr);
  const setid kept = make_set(m, {1, 100});
  const setid later = m.create_set();
  m.destroy_set(later);
  // Slot 1 is already on the free list. If releasing storage also freed slot 0, the next
  // create_set would return 0, as the last slot freed.
  m.release_storage(kept);
  EXPECT_EQ(m.get_nwords(kept), 0);
  EXPECT_EQ(m.get_set_cardinality(kept), 0);
  EXPECT_EQ(members(m, kept), std::vector<int>{});
  // The released set's slot is not handed out again; the freed one is.
  EXPECT_EQ(m.create_set().slot, later.slot);
  EXPECT_EQ(m.create_set().slot, later.slot + 1);
  m.add_index_to_set(70, kept);
  EXPECT_EQ(members(m, kept), std::vector<int>{70});
}

TEST(SetWords, GrowOneAtATimeAndNeverShrink) {
  Names m(-1, nullptr);
  const setid s = m.create_set();
  EXPECT_EQ(m.get_nwords(s), 0);
  m.add_index_to_set(0, s);
  EXPECT_EQ(m.get_nwords(s), 1);
  // 100 / 32 is 3, so words 1, 2 and 3 are added in one call, the first two of them holding no
  // member.
  m.add_index_to_set(100, s);
  EXPECT_EQ(m.get_nwords(s), 4);
  EXPECT_EQ(m.get_set_cardinality(s), 2);
  for (int i = 1; i < 128; ++i) EXPECT_EQ(m.is_index_in_set(i, s), i == 100 ? 1 : 0) << i;

  // Both streams are captured because none of these three calls may print anything or change the
  // count.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  m.add_index_to_set(100, s);       // already a member
  m.remove_index_from_set(50, s);   // not a member
  m.remove_index_from_set(500, s);  // word beyond nwords: no word added
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out + err, "");
  EXPECT_EQ(m.get_set_cardinality(s), 2);
  EXPECT_EQ(m.get_nwords(s), 4);

  m.remove_index_from_set(100, s);
  m.remove_index_from_set(0, s);
  EXPECT_EQ(m.get_set_cardinality(s), 0);
  EXPECT_EQ(m.get_nwords(s), 4);
  // An index beyond the words in use is answered with 0; it is not an error in this universe.
  EXPECT_EQ(m.is_index_in_set(500, s), 0);
  EXPECT_EQ(members(m, s), std::vector<int>{});
}

TEST(SetWords, DefaultUniverseTakesAnyIndex) {
  // A negative size other than -1 also gives a universe without named elements, and it is reported
  // back unchanged. Index 1000 is in word 31, hence 32 words.
  Names m(-3, nullptr);
  EXPECT_EQ(m.get_universe_size(), -3);
  const setid s = m.create_set();
  m.add_index_to_set(1000, s);
  EXPECT_EQ(m.get_nwords(s), 32);
  EXPECT_EQ(m.is_index_in_set(1000, s), 1);
  EXPECT_EQ(members(m, s), std::vector<int>{1000});
}

TEST(SetBits, SignBitAndWordBoundary) {
  std::vector<std::string> names = numbered_names(64);
  Names m(64, names.data());
  const setid s = m.create_set();
  // The highest index comes first, so both words exist from the start and the listing order cannot
  // come from the order of insertion.
  for (int i : {63, 32, 0, 31}) m.add_index_to_set(i, s);
  EXPECT_EQ(members(m, s), (std::vector<int>{0, 31, 32, 63}));
  EXPECT_EQ(m.get_set_cardinality(s), 4);
  EXPECT_EQ(m.get_nwords(s), 2);
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(m.is_index_in_set(i, s), (i == 0 || i == 31 || i == 32 || i == 63) ? 1 : 0) << i;

  std::string* elems = nullptr;
  ASSERT_EQ(m.get_set_elements(elems, s), 4);
  EXPECT_EQ(elems[0], "n0");
  EXPECT_EQ(elems[1], "n31");
  EXPECT_EQ(elems[2], "n32");
  EXPECT_EQ(elems[3], "n63");
  delete[] elems;

  // Clearing the sign bit must leave the rest of word 0, and word 1 beside it, as they were.
  m.remove_index_from_set(31, s);
  EXPECT_EQ(members(m, s), (std::vector<int>{0, 32, 63}));
  EXPECT_EQ(m.compute_cardinality(s), 3);
}

// A lone member in the last bit of the last word: a scan that reads on past
// the member that completes the count would touch a word not in use.
TEST(SetListing, StopsAtTheLastMember) {
  std::vector<std::string> names = numbered_names(40);
  Names m(40, names.data());
  // 0 and 31 are the two ends of a one-word set; 39 is the last index of the universe and sits in
  // bit 7 of word 1, where the later bits have no element.
  for (int e : {0, 31, 39}) {
    const setid s = make_set(m, {e});
    EXPECT_EQ(members(m, s), std::vector<int>{e});
    std::string* elems = nullptr;
    ASSERT_EQ(m.get_set_elements(elems, s), 1);
    EXPECT_EQ(elems[0], names[e]);
    delete[] elems;
  }
}

TEST(SetListing, EmptySetsGiveAValidEmptyArray) {
  std::vector<std::string> names = numbered_names(3);
  Names m(3, names.data());
  const setid fresh = m.create_set();  // no word in use at all
  const setid emptied = make_set(m, {2});
  m.remove_index_from_set(2, emptied);
  for (setid s : {fresh, emptied}) {
    int* indices = nullptr;
    EXPECT_EQ(m.get_set_indices(indices, s), 0);
    // A count of 0 still comes with an allocated array, which the caller must release like any
    // other.
    EXPECT_NE(indices, nullptr);
    delete[] indices;
    std::string* elems = nullptr;
    EXPECT_EQ(m.get_set_elements(elems, s), 0);
    EXPECT_NE(elems, nullptr);
    delete[] elems;
    // With no member to give, the call returns 0 and leaves the caller's variable alone.
    std::string first = "untouched";
    EXPECT_EQ(m.get_first_element(first, s), 0);
    EXPECT_EQ(first, "untouched");
  }
}

// An element's index is its position in the array, not its rank by name: "d" (1) is listed before
// "b" (3).
TEST(SetListing, ElementsAscendingByIndexAndFirstElement) {
  std::vector<std::string> names = {"e", "d", "c", "b", "a", "z", "y", "x"};
  Names m(8, names.data());
  const setid s = m.create_set();
  m.add_to_set("x", s);  // index 7
  m.add_to_set("b", s);  // index 3
  m.add_to_set("d", s);  // index 1
  std::string* elems = nullptr;
  ASSERT_EQ(m.get_set_elements(elems, s), 3);
  EXPECT_EQ(elems[0], "d");
  EXPECT_EQ(elems[1], "b");
  EXPECT_EQ(elems[2], "x");
  delete[] elems;

  // Index 7 is added before 3, so the first element is the lowest index, not the earliest
  // addition.
  const setid t = make_set(m, {7, 3});
  std::string first;
  EXPECT_EQ(m.get_first_element(first, t), 1);
  EXPECT_EQ(first, "b");

  // First member in a later word, with word 0 emptied but in use.
  std::vector<std::string> many = numbered_names(70);
  Names big(70, many.data());
  // Member 65 is bit 1 of word 2, so the search has to pass two zero words before it finds it.
  const setid u = make_set(big, {3, 65});
  big.remove_index_from_set(3, u);
  EXPECT_EQ(big.get_first_element(first, u), 1);
  EXPECT_EQ(first, "n65");
}

TEST(NamedUniverse, ConstructorCopiesTheGivenElements) {
  std::string elems[] = {"a", "b", "c", "a"};
  Names m(3, elems);  // only the first three count; the later "a" is not compared
  // The manager must hold its own copies, so a change to the caller's array is not seen by later
  // lookups.
  elems[0] = "changed";
  EXPECT_EQ(m.get_universe_size(), 3);
  EXPECT_EQ(m.index_in_universe("a"), 0);
  EXPECT_EQ(m.index_in_universe("b"), 1);
  EXPECT_EQ(m.index_in_universe("c"), 2);
  EXPECT_EQ(m.index_in_universe("changed"), -1);
  EXPECT_EQ(m.add_to_universe("d"), 3);
  EXPECT_EQ(m.index_in_universe("d"), 3);
  EXPECT_EQ(m.get_universe_size(), 4);
}

// Size 0 means a named universe that starts empty, unlike a negative size. Each new element takes
// the old size as its index.
TEST(NamedUniverse, GrowsByAddToUniverseWithConsecutiveIndices) {
  Names m(0, nullptr);
  EXPECT_EQ(m.get_universe_size(), 0);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(m.add_to_universe("p" + std::to_string(i)), i);
  EXPECT_EQ(m.get_universe_size(), 40);
  EXPECT_EQ(m.index_in_universe("p0"), 0);
  EXPECT_EQ(m.index_in_universe("p39"), 39);

  testing::internal::CaptureStderr();
  // A duplicate returns -1 instead of the index the element already has, and the size stays at 40.
  EXPECT_EQ(m.add_to_universe("p17"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n__setmanager::add_to_universe(<>):\n\tThis element -p17- is already in the "
            "universe! Element not added.\n");
  EXPECT_EQ(m.get_universe_size(), 40);

  const setid s = m.create_set();
  m.add_to_set("p39", s);
  m.add_to_set("p0", s);
  EXPECT_EQ(members(m, s), (std::vector<int>{0, 39}));
}

TEST(NamedUniverse, RangeIsTheUniverseSize) {
  std::vector<std::string> names = numbered_names(5);
  Names m(5, names.data());
  const setid s = m.create_set();
  // 4 is the highest index five elements allow, although the word itself has room up to 31.
  m.add_index_to_set(4, s);
  EXPECT_EQ(m.is_index_in_set(4, s), 1);
  EXPECT_EQ(members(m, s), std::vector<int>{4});
  // The refusals themselves are checked in the diagnostics table.
}

TEST(NamedUniverse, ElementIsPrintedInTheDuplicateMessage) {
  int elems[] = {7, 9};
  Ints m(2, elems);
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.add_to_universe(9), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n__setmanager::add_to_universe(<>):\n\tThis element -9- is already in the "
            "universe! Element not added.\n");
  // -4 is an element value, not an index; it gets index 2, and that index is what the set stores.
  EXPECT_EQ(m.add_to_universe(-4), 2);
  const setid s = m.create_set();
  m.add_to_set(-4, s);
  int first = 0;
  EXPECT_EQ(m.get_first_element(first, s), 1);
  EXPECT_EQ(first, -4);
}

TEST(Collections, ListMembersAscendingBySlotWithRoomForEveryBit) {
  Names m(-1, nullptr);
  std::vector<setid> sets;
  for (int i = 0; i < 41; ++i) sets.push_back(m.create_set());
  const colid c = m.create_col();
  EXPECT_EQ(m.get_col_nwords(c), 0);
  // Slot 40 is in word 1, so this first addition brings in two words. Adding slot 2 twice must
  // still list it once.
  m.add_to_col(sets[40], c);
  m.add_to_col(sets[2], c);
  m.add_to_col(sets[2], c);
  EXPECT_EQ(m.get_col_nwords(c), 2);

  setid* out = nullptr;
  ASSERT_EQ(m.get_col_setids(out, c), 2);
  EXPECT_EQ(out[0].slot, 2);
  EXPECT_EQ(out[1].slot, 40);
  EXPECT_EQ(out[0].univ_id, m.get_univ_id());
  EXPECT_EQ(out[1].univ_id, m.get_univ_id());
  // The array has nwords x 32 entries; the sanitizer build checks the room.
  for (int i = 0; i < 64; ++i) out[i] = setid{-1, -1};
  delete[] out;

  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // The second removal finds the set already gone, and slot 200 lies beyond the two words; both
  // must pass silently and add no word.
  m.remove_setid_from_col(sets[40], c);
  m.remove_setid_from_col(sets[40], c);
  m.remove_setid_from_col(setid{200, m.get_univ_id()}, c);  // beyond its words
  const std::string out_text = testing::internal::GetCapturedStdout();
  const std::string err_text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out_text + err_text, "");
  EXPECT_EQ(m.get_col_nwords(c), 2);
  ASSERT_EQ(m.get_col_setids(out, c), 1);
  EXPECT_EQ(out[0].slot, 2);
  delete[] out;

  m.remove_setid_from_col(sets[2], c);
  ASSERT_EQ(m.get_col_setids(out, c), 0);
  EXPECT_NE(out, nullptr);
  delete[] out;
  // Like sets, collections keep their words when their last member leaves.
  EXPECT_EQ(m.get_col_nwords(c), 2);
}

TEST(Collections, NeverUsedCollectionGivesAnEmptyArray) {
  Names m(0, nullptr);
  const colid c = m.create_col();
  setid* out = nullptr;
  EXPECT_EQ(m.get_col_setids(out, c), 0);
  EXPECT_NE(out, nullptr);
  delete[] out;
}

TEST(Collections, MembershipIsBySlotOnly) {
  Names m(-1, nullptr);
  const setid a = m.create_set();
  const setid b = m.create_set();
  const colid c = m.create_col();
  m.add_to_col(a, c);
  m.add_to_col(b, c);
  // The collection keeps only the bit for slot 0, so the next set created there becomes a member
  // without being added.
  m.destroy_set(a);
  // Destroying a set does not take it out; the next set in its slot is in.
  const setid later = m.create_set();
  ASSERT_EQ(later.slot, a.slot);
  setid* out = nullptr;
  ASSERT_EQ(m.get_col_setids(out, c), 2);
  EXPECT_EQ(out[0].slot, later.slot);
  EXPECT_EQ(out[1].slot, b.slot);
  delete[] out;

  // Nor is it checked that a member is live.
  m.destroy_set(b);
  const colid d = m.create_col();
  m.add_to_col(b, d);
  // No set was ever created in slot 100; it is accepted all the same and, being in word 3, brings
  // the collection to four words.
  m.add_to_col(setid{100, m.get_univ_id()}, d);
  EXPECT_EQ(m.get_col_nwords(d), 4);
  ASSERT_EQ(m.get_col_setids(out, d), 2);
  EXPECT_EQ(out[0].slot, b.slot);
  EXPECT_EQ(out[1].slot, 100);
  delete[] out;
}

// Each collection gets one member in word 0 and one in word 1 (slots 35 to 51), so the
// seventeenth, which follows sixteen live ones, tests that both words survive growth.
TEST(Collections, SlotsReuseAndGrowthKeepMembers) {
  Names m(-1, nullptr);
  std::vector<setid> sets;
  for (int i = 0; i < 3; ++i) sets.push_back(m.create_set());
  std::vector<colid> cols;
  for (int i = 0; i < 17; ++i) {
    cols.push_back(m.create_col());
    EXPECT_EQ(cols.back().slot, i);
    m.add_to_col(sets[static_cast<std::size_t>(i % 3)], cols.back());
    m.add_to_col(setid{35 + i, m.get_univ_id()}, cols.back());
  }
  for (int i = 0; i < 17; ++i) {
    setid* out = nullptr;
    ASSERT_EQ(m.get_col_setids(out, cols[i]), 2) << i;
    EXPECT_EQ(out[0].slot, i % 3);
    EXPECT_EQ(out[1].slot, 35 + i);
    delete[] out;
  }

  // Slot 4 is freed before slot 9, so 9 is reused first; 4 follows at the end, and then the fresh
  // slot 17.
  m.destroy_col(cols[4]);
  m.destroy_col(cols[9]);
  const colid again = m.create_col();
  EXPECT_EQ(again.slot, 9);
  EXPECT_EQ(m.get_col_nwords(again), 0);
  setid* out = nullptr;
  EXPECT_EQ(m.get_col_setids(out, again), 0);
  delete[] out;
  // Its words come back in order when it grows again.
  m.add_to_col(setid{70, m.get_univ_id()}, again);
  EXPECT_EQ(m.get_col_nwords(again), 3);
  ASSERT_EQ(m.get_col_setids(out, again), 1);
  EXPECT_EQ(out[0].slot, 70);
  delete[] out;
  EXPECT_EQ(m.create_col().slot, 4);
  EXPECT_EQ(m.create_col().slot, 17);
}

}  // namespace
