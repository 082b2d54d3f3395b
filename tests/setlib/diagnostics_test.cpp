/*
 * Checks what the set manager does when it is misused, down to the exact text it prints. Refused
 * calls run from tables against a fresh set of managers; each must print its report on stderr,
 * return the listed result and leave a textual snapshot of the managers unchanged. Calls with an
 * id of the right universe but an unusable slot must end the process instead, so they run in a
 * child whose output and exit status are compared. The remaining tests cover calls that stay
 * silent, constructor failures, and the flushing of open file streams when a fatal stop ends the
 * process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "setlib/setmanager.h"
#include "support.h"

namespace {

using setlib::colid;
using setlib::setid;
using setlib::setmanager;
using setlib_test::child_outcome;
using setlib_test::make_set;
using setlib_test::members;
using setlib_test::run_in_child;
using Names = setmanager<std::string>;

// Report headers of the set manager.
const std::string kCtor = "\n__setmanager::setmanager(int, <>*):\n\t";
const std::string kDestroySet = "\n__setmanager::destroy_set(setid):\n\t";
const std::string kDestroyCol = "\n__setmanager::destroy_col(colid):\n\t";
const std::string kIndexInUniverse = "\n__setmanager::index_in_universe(<>):\n\t";
const std::string kAddToUniverse = "\n__setmanager::add_to_universe(<>):\n\t";
const std::string kAddToSet = "\n__setmanager::add_to_set(<>, setid):\n\t";
const std::string kAddIndex = "\n__setmanager::add_index_to_set(int, setid):\n\t";
const std::string kAddIndices = "\n__setmanager::add_indices_to_set(const int*, int, setid):\n\t";
const std::string kRemoveIndex = "\n__setmanager::remove_index_from_set(int, setid):\n\t";
const std::string kIsIndex = "\n__setmanager::is_index_in_set(int, setid):\n\t";
const std::string kGetIndices = "\n__setmanager::get_set_indices(int *&, setid):\n\t";
const std::string kGetElements = "\n__setmanager::get_set_elements(<> *&, setid):\n\t";
const std::string kGetFirst = "\n__setmanager::get_first_element(<> &, setid):\n\t";
const std::string kAddToCol = "\n__setmanager::add_to_col(setid, colid):\n\t";
const std::string kRemoveFromCol = "\n__setmanager::remove_setid_from_col(setid, colid):\n\t";
const std::string kGetSetids = "\n__setmanager::get_col_setids(setid *&, colid):\n\t";
const std::string kCopy = "\n__setmanager::copy_set(setid):\n\t";
const std::string kUnion = "\n__setmanager::union_sets(setid, setid):\n\t";
const std::string kSubset = "\n__setmanager::is_subset(setid, setid):\n\t";
const std::string kEqual = "\n__setmanager::are_sets_equal(setid, setid):\n\t";
const std::string kIntersect = "\n__setmanager::do_sets_intersect(setid, setid):\n\t";
const std::string kGetCard = "\n__setmanager::get_set_cardinality(setid):\n\t";
const std::string kComputeCard = "\n__setmanager::compute_cardinality(setid):\n\t";
const std::string kMakeEmpty = "\n__setmanager::make_set_empty(setid):\n\t";

// The middle part of a report. A table row joins a header, a reason and a closing sentence on what
// was not done, so one changed wording here alters the expected text of many rows.
const std::string kForeignSet = "The specified set is not from this universe! ";
const std::string kForeignCol = "The specified col is not from this universe! ";
const std::string kRange = "The element index is out of range! ";

// Managers and identifiers every refusal case works on. The foreign ids
// name slots that are not in use in `own`, so an operation that reached the
// table before the universe check would stop the process.
struct world {
  // Has to be declared before own and foreign: members are initialised in order of declaration,
  // and both managers are built from names.data().
  std::vector<std::string> names{"a", "b", "c", "d", "e"};
  Names own{5, names.data()};
  Names foreign{5, names.data()};
  // A size of -1 with no array gives a default universe, which has indices but no elements. A size
  // of 0, as for the next manager, gives an ordinary universe that is empty, where even index 0 is
  // out of range.
  Names dflt{-1, nullptr};
  Names empty{0, nullptr};
  setid s{}, t{}, f{}, f0{}, ds{}, es{};
  colid c{}, g{};

  world() {
    s = make_set(own, {0, 2});
    t = make_set(own, {1, 4});
    c = own.create_col();
    own.add_to_col(s, c);
    // Keeps the last of four ids of each kind. own has two sets and one col in use, so the slots
    // of f and g lie beyond those it has handed out.
    for (int i = 0; i < 4; ++i) {
      f = foreign.create_set();
      g = foreign.create_col();
    }
    f0 = setid{s.slot, foreign.get_univ_id()};  // same slot as s, other universe
    // Index 40 lies far above the five names of own, yet is accepted here, since a default
    // universe is not limited by a list of elements.
    ds = make_set(dflt, {3, 40});
    es = empty.create_set();
  }

  // For s the text starts with "{0,2,}#2w", followed by the number of words. Cardinality and word
  // count are read apart from the members, so a refused call that altered the stored count or the
  // storage but not the members would still show.
  static std::string describe(Names& m, setid x) {
    std::ostringstream text;
    text << "{";
    for (int e : members(m, x)) text << e << ",";
    text << "}#" << m.get_set_cardinality(x) << "w" << m.get_nwords(x);
    return text.str();
  }

  // Everything a refused operation must leave as it was.
  std::string snapshot() {
    std::ostringstream text;
    text << describe(own, s) << describe(own, t) << " col{";
    // The call hands over an array that the caller must release with delete[]. Slots are written
    // in the order returned, so a change of order in the col counts as a change too.
    setid* out = nullptr;
    const int n = own.get_col_setids(out, c);
    for (int i = 0; i < n; ++i) text << out[i].slot << ",";
    delete[] out;
    text << "}w" << own.get_col_nwords(c) << " u" << own.get_universe_size();
    for (const std::string& name : names) text << name << own.index_in_universe(name);
    // Making a set and a col shows which slots come next, so a refused call that left a set behind
    // would be noticed. Both are given back at once; otherwise the second snapshot would differ
    // from the first through the probe itself.
    const setid next_set = own.create_set();
    own.destroy_set(next_set);
    const colid next_col = own.create_col();
    own.destroy_col(next_col);
    text << " next" << next_set.slot << "," << next_col.slot;
    text << " dflt" << describe(dflt, ds) << dflt.get_universe_size();
    text << " empty" << describe(empty, es) << empty.get_universe_size();
    return text.str();
  }
};

// `call` returns the operation's result, 0 for operations without one.
struct refusal_case {
  // Becomes the last part of the test's name, so it must be unique within its table and consist of
  // letters, digits and underscores.
  const char* name;
  std::function<int(world&)> call;
  // The whole expected stderr text, compared for equality: a second report or a missing line break
  // fails the row.
  std::string err;
  int result;
};

// GoogleTest finds this overload through the namespace of refusal_case, so it has to stay beside
// the type. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

class Refusal : public testing::TestWithParam<refusal_case> {};

TEST_P(Refusal, ReportsOnStderrAndChangesNothing) {
  world w;
  // Both snapshots are taken outside the capture, so that output from the snapshot's own calls
  // cannot mix with the report under test.
  const std::string before = w.snapshot();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int result = GetParam().call(w);
  // Both captures end before the first expectation, so that failure messages written below reach
  // the real output.
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, GetParam().err);
  EXPECT_EQ(out, "");
  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(w.snapshot(), before);
}

std::string case_name(const testing::TestParamInfo<refusal_case>& info) { return info.param.name; }

// Out-parameters must keep their old value on a refusal.
int indices_of(Names& m, setid x) {
  // The pointer starts at a real array and not at null, so a refusal that reset it to null would
  // be noticed as well as one that stored a new array.
  int keep[1] = {0};
  int* out = keep;
  const int r = m.get_set_indices(out, x);
  EXPECT_EQ(out, keep);
  return r;
}
int elements_of(Names& m, setid x) {
  std::string keep[1];
  std::string* out = keep;
  const int r = m.get_set_elements(out, x);
  EXPECT_EQ(out, keep);
  return r;
}
// Here the out-parameter is the element itself and not a pointer to an array, so the value is what
// has to survive.
int first_of(Names& m, setid x) {
  std::string out = "kept";
  const int r = m.get_first_element(out, x);
  EXPECT_EQ(out, "kept");
  return r;
}
int setids_of(Names& m, colid x) {
  setid keep[1] = {};
  setid* out = keep;
  const int r = m.get_col_setids(out, x);
  EXPECT_EQ(out, keep);
  return r;
}
// Turns the returned id into the int that a table row can hold. A union that was carried out would
// give the slot of its new set and so miss the expected -1.
int union_result(setid r) { return r.slot == -1 && r.univ_id == -1 ? -1 : r.slot; }

// Each row passes at least one id of another universe. Rows with f would stop the process if the
// slot were used, while rows with f0 would act on s, whose slot it shares. The table is built at
// start-up from the strings above, which works because objects in one source file are initialised
// in order.
const refusal_case kForeignCases[] = {
    {"DestroySet",
     [](world& w) {
       w.own.destroy_set(w.f);
       return 0;
     },
     kDestroySet + kForeignSet + "Set not destroyed!\n", 0},
    {"AddToSet",
     [](world& w) {
       w.own.add_to_set("a", w.f);
       return 0;
     },
     kAddToSet + kForeignSet + "Element not added!\n", 0},
    {"AddToSetUnknownElement",
     [](world& w) {
       // The element is unknown too, but the report names just the foreign set, without the "elem
       // = zz" line of the NotInUniverse row: the universe is checked before the element is looked
       // up.
       w.own.add_to_set("zz", w.f);
       return 0;
     },
     kAddToSet + kForeignSet + "Element not added!\n", 0},
    {"AddIndex",
     [](world& w) {
       w.own.add_index_to_set(1, w.f);
       return 0;
     },
     kAddIndex + kForeignSet + "Element not added!\n", 0},
    {"AddIndexOutOfRange",
     [](world& w) {
       // Both the set and the index are bad; the universe report wins over the range report.
       w.own.add_index_to_set(-1, w.f);
       return 0;
     },
     kAddIndex + kForeignSet + "Element not added!\n", 0},
    {"AddIndices",
     [](world& w) {
       const int indices[] = {0, 1};
       // One report for the whole call under its own header, unlike AddIndicesOutOfRange, where
       // each bad index is reported by itself.
       w.own.add_indices_to_set(indices, 2, w.f);
       return 0;
     },
     kAddIndices + kForeignSet + "Elements not added!\n", 0},
    {"RemoveIndex",
     [](world& w) {
       // Index 0 is a member of s, so going by the slot alone would take it out of s and change
       // the snapshot.
       w.own.remove_index_from_set(0, w.f0);
       return 0;
     },
     kRemoveIndex + kForeignSet + "Element not removed!\n", 0},
    {"IsIndexInSet", [](world& w) { return w.own.is_index_in_set(0, w.f0); },
     kIsIndex + kForeignSet + "Index not checked!\n", -1},
    {"GetSetIndices", [](world& w) { return indices_of(w.own, w.f); },
     kGetIndices + kForeignSet + "Can not get indices!\n", -1},
    {"GetSetElements", [](world& w) { return elements_of(w.own, w.f); },
     kGetElements + kForeignSet + "Can not get elements!\n", -1},
    {"GetFirstElement", [](world& w) { return first_of(w.own, w.f0); },
     kGetFirst + kForeignSet + "Can not get frist element!\n", -1},
    {"DestroyCol",
     [](world& w) {
       w.own.destroy_col(w.g);
       return 0;
     },
     kDestroyCol + kForeignCol + "Col not destroyed!\n", 0},
    {"AddToForeignCol",
     [](world& w) {
       w.own.add_to_col(w.s, w.g);
       return 0;
     },
     kAddToCol + kForeignCol + "Set not added!\n", 0},
    {"AddForeignSetToCol",
     [](world& w) {
       w.own.add_to_col(w.f, w.c);
       return 0;
     },
     kAddToCol + kForeignSet + "Set not added!\n", 0},
    {"AddToColBothForeign",
     [](world& w) {
       // With both ids foreign there is one report, about the col, which shows that the col is
       // checked before the set. RemoveFromColBothForeign pins the same order for removal.
       w.own.add_to_col(w.f, w.g);
       return 0;
     },
     kAddToCol + kForeignCol + "Set not added!\n", 0},
    {"RemoveFromForeignCol",
     [](world& w) {
       w.own.remove_setid_from_col(w.s, w.g);
       return 0;
     },
     kRemoveFromCol + kForeignCol + "Setid not removed!\n", 0},
    {"RemoveForeignSetFromCol",
     [](world& w) {
       // c holds s, whose slot f0 carries. Comparing slots without the universe would remove s
       // from the col.
       w.own.remove_setid_from_col(w.f0, w.c);
       return 0;
     },
     kRemoveFromCol + kForeignSet + "Setid not removed!\n", 0},
    {"RemoveFromColBothForeign",
     [](world& w) {
       w.own.remove_setid_from_col(w.f, w.g);
       return 0;
     },
     kRemoveFromCol + kForeignCol + "Setid not removed!\n", 0},
    {"GetColSetids", [](world& w) { return setids_of(w.own, w.g); },
     kGetSetids + kForeignCol + "Can not get setids!\n", -1},
    {"CopyIntoForeign",
     [](world& w) {
       // The target comes first and the source second. A foreign id in either place gives the same
       // report, so the message does not tell which one was wrong.
       w.own.copy_set(w.f, w.s);
       return 0;
     },
     kCopy + kForeignSet + "Set not copied!\n", 0},
    {"CopyFromForeign",
     [](world& w) {
       w.own.copy_set(w.s, w.f0);
       return 0;
     },
     kCopy + kForeignSet + "Set not copied!\n", 0},
    // A new, empty set of this manager is still made (and given back here,
    // so that the snapshot compares).
    {"CreateSetFromForeign",
     [](world& w) {
       // The report carries the header of copy_set, and the new set stays empty. Its slot is 2,
       // since s and t occupy 0 and 1 and the first snapshot gave its probe slot back.
       const setid r = w.own.create_set(w.f);
       EXPECT_EQ(r.univ_id, w.own.get_univ_id());
       EXPECT_EQ(w.own.get_set_cardinality(r), 0);
       EXPECT_EQ(w.own.get_nwords(r), 0);
       w.own.destroy_set(r);
       return r.slot;
     },
     kCopy + kForeignSet + "Set not copied!\n", 2},
    {"UnionForeignSecond", [](world& w) { return union_result(w.own.union_sets(w.s, w.f)); },
     kUnion + kForeignSet + "Union not performed!\n", -1},
    {"UnionForeignFirst", [](world& w) { return union_result(w.own.union_sets(w.f0, w.s)); },
     kUnion + kForeignSet + "Union not performed!\n", -1},
    {"SubsetWithItself", [](world& w) { return w.own.is_subset(w.f, w.f); },
     kSubset + kForeignSet + "Subset query not done!\n", -1},
    {"SubsetSameSlot", [](world& w) { return w.own.is_subset(w.s, w.f0); },
     kSubset + kForeignSet + "Subset query not done!\n", -1},
    {"EqualWithItself", [](world& w) { return w.own.are_sets_equal(w.f, w.f); },
     kEqual + kForeignSet + "Equality query not done!\n", -1},
    {"EqualSameSlot", [](world& w) { return w.own.are_sets_equal(w.f0, w.s); },
     kEqual + kForeignSet + "Equality query not done!\n", -1},
    {"IntersectWithItself", [](world& w) { return w.own.do_sets_intersect(w.f, w.f); },
     kIntersect + kForeignSet + "Intersect query not done!\n", -1},
    {"IntersectForeignSecond", [](world& w) { return w.own.do_sets_intersect(w.s, w.f0); },
     kIntersect + kForeignSet + "Intersect query not done!\n", -1},
    {"GetCardinality", [](world& w) { return w.own.get_set_cardinality(w.f0); },
     kGetCard + kForeignSet + "Cardinality not returned!\n", -1},
    {"ComputeCardinality", [](world& w) { return w.own.compute_cardinality(w.f); },
     kComputeCard + kForeignSet + "Can not compute cardinality!\n", -1},
    {"MakeEmpty",
     [](world& w) {
       w.own.make_set_empty(w.f0);
       return 0;
     },
     kMakeEmpty + kForeignSet + "Set not made empty!\n", 0},
    // The universe check comes before the default-universe refusal.
    {"DefaultUniverseAddToSet",
     [](world& w) {
       // s belongs to own and is therefore foreign to dflt. The DefaultAddToSet row makes the same
       // call with ds, a set of dflt, and gets the default-universe report instead.
       w.dflt.add_to_set("a", w.s);
       return 0;
     },
     kAddToSet + kForeignSet + "Element not added!\n", 0},
    {"DefaultUniverseGetElements", [](world& w) { return elements_of(w.dflt, w.s); },
     kGetElements + kForeignSet + "Can not get elements!\n", -1},
};

// The prefix and the row name make up the full name, such as
// ForeignId/Refusal.ReportsOnStderrAndChangesNothing/DestroySet, which can be used to run a single
// row.
INSTANTIATE_TEST_SUITE_P(ForeignId, Refusal, testing::ValuesIn(kForeignCases), case_name);

// The ids belong to the manager called; what is refused is the index, the element, or the use of a
// default universe.
const refusal_case kOtherCases[] = {
    {"AddIndexAtSize",
     [](world& w) {
       // With five elements the valid indices are 0 to 4, so 5 is the first one past the end.
       w.own.add_index_to_set(5, w.s);
       return 0;
     },
     kAddIndex + kRange + "Element not added!\n", 0},
    {"AddIndexNegative",
     [](world& w) {
       w.own.add_index_to_set(-1, w.s);
       return 0;
     },
     kAddIndex + kRange + "Element not added!\n", 0},
    {"AddIndicesOutOfRange",
     [](world& w) {
       // The call goes on after a bad index: 5 and -1 give two reports, both under the header of
       // add_index_to_set and not that of add_indices_to_set.
       const int indices[] = {5, -1};
       w.own.add_indices_to_set(indices, 2, w.s);
       return 0;
     },
     kAddIndex + kRange + "Element not added!\n" + kAddIndex + kRange + "Element not added!\n", 0},
    {"RemoveIndexAtSize",
     [](world& w) {
       w.own.remove_index_from_set(5, w.s);
       return 0;
     },
     kRemoveIndex + kRange + "Element not removed!\n", 0},
    {"IsIndexAtSize", [](world& w) { return w.own.is_index_in_set(5, w.s); },
     kIsIndex + kRange + "Index not checked!\n", -1},
    {"IsIndexNegative", [](world& w) { return w.own.is_index_in_set(-1, w.t); },
     kIsIndex + kRange + "Index not checked!\n", -1},
    {"EmptyUniverseAddIndex",
     [](world& w) {
       w.empty.add_index_to_set(0, w.es);
       return 0;
     },
     kAddIndex + kRange + "Element not added!\n", 0},
    {"EmptyUniverseIsIndex", [](world& w) { return w.empty.is_index_in_set(0, w.es); },
     kIsIndex + kRange + "Index not checked!\n", -1},
    {"AlreadyInUniverse", [](world& w) { return w.own.add_to_universe("c"); },
     kAddToUniverse + "This element -c- is already in the universe! Element not added.\n", -1},
    {"NotInUniverse",
     [](world& w) {
       // This report has two parts: a line naming the element comes first, ahead of the usual
       // header.
       w.own.add_to_set("zz", w.t);
       return 0;
     },
     "\n elem = zz\n" + kAddToSet +
         "The specified element is not present in the universe! Element not added!\n",
     0},
    {"DefaultAddIndexNegative",
     [](world& w) {
       // The default-universe rows test negative indices alone, as ds already holds 40 and no
       // element count sets an upper limit.
       w.dflt.add_index_to_set(-1, w.ds);
       return 0;
     },
     kAddIndex + kRange + "Element not added!\n", 0},
    {"DefaultRemoveIndexNegative",
     [](world& w) {
       w.dflt.remove_index_from_set(-3, w.ds);
       return 0;
     },
     kRemoveIndex + kRange + "Element not removed!\n", 0},
    {"DefaultIsIndexNegative", [](world& w) { return w.dflt.is_index_in_set(-1, w.ds); },
     kIsIndex + kRange + "Index not checked!\n", -1},
    {"DefaultAddToSet",
     [](world& w) {
       w.dflt.add_to_set("a", w.ds);
       return 0;
     },
     kAddToSet + "This function can't be used with default universe! Use add_index_to_set "
                 "instead!\n",
     0},
    {"DefaultGetElements", [](world& w) { return elements_of(w.dflt, w.ds); },
     kGetElements + "This function can't work with default universe! Use get_set_indices "
                    "instead!\n",
     -1},
    {"DefaultGetFirst", [](world& w) { return first_of(w.dflt, w.ds); },
     kGetFirst + "This function can't work with default universe! Use get_first_index "
                 "instead!\n",
     -1},
    {"DefaultIndexInUniverse", [](world& w) { return w.dflt.index_in_universe("a"); },
     kIndexInUniverse + "Cannot use index_in_universe with a default universe! Returning -1!\n",
     -1},
    {"DefaultAddToUniverse", [](world& w) { return w.dflt.add_to_universe("a"); },
     kAddToUniverse + "Cannot add elements to a default universe! Element not added.\n", -1},
};

INSTANTIATE_TEST_SUITE_P(Other, Refusal, testing::ValuesIn(kOtherCases), case_name);

TEST(Quiet, UnknownElementIsNotAnError) {
  world w;
  testing::internal::CaptureStderr();
  // The same -1 that a default universe returns with a report comes back silently here, so a
  // caller can ask whether a name is known without causing output.
  EXPECT_EQ(w.own.index_in_universe("zz"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Quiet, VisitingAForeignSetVisitsNothing) {
  world w;
  int visits = 0;
  testing::internal::CaptureStderr();
  // f0 has the slot of s, which holds two members, so a visit that went by the slot alone would
  // count 2. Unlike the other calls with a foreign id, this one is refused without a report.
  w.own.for_each_index(w.f0, [&visits](int) { ++visits; });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(visits, 0);
}

TEST(Quiet, DefaultUniverseStillListsIndices) {
  world w;
  testing::internal::CaptureStderr();
  // Counterpart of DefaultGetElements: reading elements is refused for a default universe, reading
  // indices is not.
  EXPECT_EQ(members(w.dflt, w.ds), (std::vector<int>{3, 40}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ManagerFatal, ConstructorRefusesNullArray) {
  // EXPECT_EXIT runs the statement in a child process and matches its stderr, so the test itself
  // survives the exit.
  EXPECT_EXIT(Names(3, nullptr), testing::ExitedWithCode(1),
              setlib_test::exactly(
                  kCtor + "FATAL ERROR! A positive value of init_size necessitates a non-null "
                          "array!\n"));
}

// Stands in a function because the commas of the initialiser would split the arguments of the
// EXPECT_EXIT macro. The two equal names are not neighbours, so comparing adjacent elements would
// not be enough to find them.
void build_with_duplicate_names() {
  std::string elems[] = {"a", "b", "c", "b"};
  Names m(4, elems);
}

void build_with_duplicate_ints() {
  int elems[] = {5, 5};
  setmanager<int> m(2, elems);
}

TEST(ManagerFatal, ConstructorRefusesDuplicates) {
  const std::string duplicates = kCtor + "FATAL ERROR! Duplicates are not allowed in elems!\n";
  EXPECT_EXIT(build_with_duplicate_names(), testing::ExitedWithCode(1),
              setlib_test::exactly(duplicates));
  EXPECT_EXIT(build_with_duplicate_ints(), testing::ExitedWithCode(1),
              setlib_test::exactly(duplicates));
}

// Ids of this universe whose slot is out of range or not in use stop the
// process at the first access, with the slot array's message on stdout.
struct stale_ids {
  setid gone;  // destroyed, below another freed slot on the stack
  setid live;
  colid gone_col;
  colid live_col;
  int univ;
};

struct stale_case {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture. The ids exist only once
  // the test has built its manager and are therefore passed in.
  void (*call)(Names&, const stale_ids&);
  const char* out;
};

void PrintTo(const stale_case& c, std::ostream* os) { *os << c.name; }

class StaleId : public testing::TestWithParam<stale_case> {};

TEST_P(StaleId, StopsTheProcess) {
  std::vector<std::string> names;
  for (int i = 0; i < 64; ++i) names.push_back("n" + std::to_string(i));
  // The universe contains "n1", so the AddElement row gets past the element lookup and stops at
  // the slot.
  Names m(64, names.data());
  stale_ids ids{};
  ids.gone = make_set(m, {0, 40});
  ids.live = make_set(m, {1});
  // Freed after gone, so its slot is reused first. In the CreateSetFrom row the new set would
  // otherwise take the slot of gone, which would then be in use again, and the process would not
  // stop.
  const setid spare = m.create_set();
  ids.gone_col = m.create_col();
  ids.live_col = m.create_col();
  m.add_to_col(ids.gone, ids.live_col);
  m.destroy_set(ids.gone);
  m.destroy_set(spare);
  m.destroy_col(ids.gone_col);
  ids.univ = m.get_univ_id();

  // The child takes the exit, so the checks below still run. Exit status 1 tells a regular stop
  // from a crash by signal.
  const child_outcome r = run_in_child([&] { GetParam().call(m, ids); });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, GetParam().out);
  // These stops write to stdout and leave stderr empty, the reverse of the refusals above.
  EXPECT_EQ(r.err, "");
}

using setlib_test::kNotAllocated;
using setlib_test::kOutOfRange;

// Every id here carries the manager's own universe, so the universe check lets it through and the
// slot array has to object. Most rows use a slot that was freed; the last three use slots outside
// the table.
const stale_case kStaleCases[] = {
    {"AddIndex", [](Names& m, const stale_ids& x) { m.add_index_to_set(1, x.gone); },
     kNotAllocated},
    {"AddElement", [](Names& m, const stale_ids& x) { m.add_to_set("n1", x.gone); }, kNotAllocated},
    {"RemoveIndex", [](Names& m, const stale_ids& x) { m.remove_index_from_set(0, x.gone); },
     kNotAllocated},
    {"IsIndexInSet", [](Names& m, const stale_ids& x) { m.is_index_in_set(0, x.gone); },
     kNotAllocated},
    {"GetSetIndices",
     [](Names& m, const stale_ids& x) {
       // No cleanup follows, because the process is expected to end inside the call.
       int* out = nullptr;
       m.get_set_indices(out, x.gone);
     },
     kNotAllocated},
    {"GetSetElements",
     [](Names& m, const stale_ids& x) {
       std::string* out = nullptr;
       m.get_set_elements(out, x.gone);
     },
     kNotAllocated},
    {"GetFirstElement",
     [](Names& m, const stale_ids& x) {
       std::string out;
       m.get_first_element(out, x.gone);
     },
     kNotAllocated},
    {"DestroyTwice", [](Names& m, const stale_ids& x) { m.destroy_set(x.gone); }, kNotAllocated},
    {"CopyInto", [](Names& m, const stale_ids& x) { m.copy_set(x.gone, x.live); }, kNotAllocated},
    {"CopyFrom", [](Names& m, const stale_ids& x) { m.copy_set(x.live, x.gone); }, kNotAllocated},
    {"CopyOntoItself", [](Names& m, const stale_ids& x) { m.copy_set(x.gone, x.gone); },
     kNotAllocated},
    {"CreateSetFrom", [](Names& m, const stale_ids& x) { m.create_set(x.gone); }, kNotAllocated},
    {"UnionFirst", [](Names& m, const stale_ids& x) { m.union_sets(x.gone, x.live); },
     kNotAllocated},
    {"UnionSecond", [](Names& m, const stale_ids& x) { m.union_sets(x.live, x.gone); },
     kNotAllocated},
    {"Subset", [](Names& m, const stale_ids& x) { m.is_subset(x.live, x.gone); }, kNotAllocated},
    {"Equal", [](Names& m, const stale_ids& x) { m.are_sets_equal(x.gone, x.live); },
     kNotAllocated},
    // No same-slot shortcut here, unlike the subset and equality queries.
    {"IntersectWithItself",
     [](Names& m, const stale_ids& x) { m.do_sets_intersect(x.gone, x.gone); }, kNotAllocated},
    {"GetCardinality", [](Names& m, const stale_ids& x) { m.get_set_cardinality(x.gone); },
     kNotAllocated},
    {"ComputeCardinality", [](Names& m, const stale_ids& x) { m.compute_cardinality(x.gone); },
     kNotAllocated},
    {"MakeEmpty", [](Names& m, const stale_ids& x) { m.make_set_empty(x.gone); }, kNotAllocated},
    {"DestroyColTwice", [](Names& m, const stale_ids& x) { m.destroy_col(x.gone_col); },
     kNotAllocated},
    {"AddToGoneCol", [](Names& m, const stale_ids& x) { m.add_to_col(x.live, x.gone_col); },
     kNotAllocated},
    {"RemoveFromGoneCol",
     [](Names& m, const stale_ids& x) { m.remove_setid_from_col(x.live, x.gone_col); },
     kNotAllocated},
    {"GetSetidsOfGoneCol",
     [](Names& m, const stale_ids& x) {
       setid* out = nullptr;
       m.get_col_setids(out, x.gone_col);
     },
     kNotAllocated},
    {"SlotAtTableSize",
     [](Names& m, const stale_ids& x) {
       // The few sets made leave the table at 16 slots, 0 to 15, so 16 is the first slot outside
       // it.
       m.add_index_to_set(1, setid{16, x.univ});
     },
     kOutOfRange},
    {"NegativeSlot",
     [](Names& m, const stale_ids& x) {
       // The slot is -1 but the universe is right, so it counts as out of range and not as a
       // foreign id.
       m.is_index_in_set(1, setid{-1, x.univ});
     },
     kOutOfRange},
    {"ColSlotAtTableSize",
     [](Names& m, const stale_ids& x) {
       // The same limit holds for the table of cols, which is separate from that of the sets.
       setid* out = nullptr;
       m.get_col_setids(out, colid{16, x.univ});
     },
     kOutOfRange},
};

INSTANTIATE_TEST_SUITE_P(Table, StaleId, testing::ValuesIn(kStaleCases),
                         [](const testing::TestParamInfo<stale_case>& info) {
                           return std::string(info.param.name);
                         });

TEST(StaleSameSlot, QueriesAnswerWithoutReadingTheRecord) {
  Names m(-1, nullptr);
  const setid s = make_set(m, {3});
  m.destroy_set(s);
  // Equal slots are answered with 1 before the record is read, so even a destroyed set gets an
  // answer. The universe check still comes earlier: SubsetWithItself passes a foreign id twice and
  // gets -1.
  EXPECT_EQ(m.is_subset(s, s), 1);
  EXPECT_EQ(m.are_sets_equal(s, s), 1);
}

// Fatal stops end the process through a normal exit, so buffered output of
// open file streams reaches the file.
TEST(FatalStop, FlushesOpenFileStreams) {
  // Three different ways to stop: an access through the slot array alone, a set destroyed twice,
  // and a constructor given duplicates.
  const std::vector<std::function<void()>> stops = {
      [] {
        setlib::dynamicarray<int> a(1);
        a[0] = 1;
      },
      [] {
        Names m(-1, nullptr);
        const setid s = m.create_set();
        m.destroy_set(s);
        m.destroy_set(s);
      },
      [] {
        std::string elems[] = {"x", "x"};
        Names m(2, elems);
      },
  };
  for (std::size_t i = 0; i < stops.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "stop " << i);
    const std::string path = setlib_test::make_temp_file("flush");
    const child_outcome r = run_in_child([&] {
      // Static, because exit destroys static objects but not the locals of functions still
      // running; the buffer of an automatic stream would be lost. Each stop has its own child, so
      // the stream is opened anew with that round's path.
      static std::ofstream log(path);
      // Ends in a newline without a flush, so this short text can wait in the buffer. If the stop
      // skipped the normal exit, the file would be read back empty.
      log << "written before the stop\n";
      stops[i]();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(setlib_test::read_file(path), "written before the stop\n");
    std::remove(path.c_str());
  }
}

}  // namespace
