/*
 * Drives the slot array only through what a caller can observe: the slot numbers handed out,
 * capacity, free count, element values and printed messages. Tables of cases cover the order of
 * slots, refused destroys and accesses that end the process. Those fatal accesses go through
 * run_in_child, so the test program itself survives to compare exit status and output. Copying,
 * self-assignment and batch creation are checked by continuing to create slots afterwards, since
 * the next numbers reveal the order of the free stack. A closing random run compares the array
 * step by step with slot_model, a plain free stack that defines the expected behaviour.
 */
#include "setlib/dynamicarray.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support.h"

namespace setlib {

// Puts a small array in the state of one that is full at 2^30 slots, so the
// overflow guard of expand can be reached without allocating gigabytes.
struct dynamicarray_test_access {
  // Only the two counters are changed; the storage keeps its real size. After this call the array
  // is fit for nothing but the create_entry that is expected to stop, so the caller does both in a
  // child.
  template <class T>
  static void fake_full_at_limit(dynamicarray<T>& a) {
    // This is 2^30. Doubling it gives 2^31, one more than a 32-bit int can hold.
    a.capacity = 1073741824;
    a.top = 0;
  }
};

}  // namespace setlib

namespace {

using setlib::dynamicarray;
using setlib_test::child_outcome;
using setlib_test::run_in_child;

// 'c': create_entry must return arg; 'd': destroy_entry(arg). The capacity
// after the step pins down when growth happens.
struct slot_step {
  char op;
  int arg;
  int capacity_after;
};

struct slot_case {
  const char* name;
  // May be zero or negative; the table expects both to act as a size of one.
  int initial;
  std::vector<slot_step> steps;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const slot_case& c, std::ostream* os) { *os << c.name; }

class SlotOrder : public testing::TestWithParam<slot_case> {};

// Replays one row of the table on a single array. Capacity is checked after destroys as well as
// creates, so an array that shrank on destroy would fail too.
TEST_P(SlotOrder, HandsOutSlotsInOrder) {
  const slot_case& c = GetParam();
  dynamicarray<int> a(c.initial);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const slot_step& step = c.steps[i];
    SCOPED_TRACE(testing::Message() << "step " << i << " " << step.op << step.arg);
    if (step.op == 'c') {
      EXPECT_EQ(a.create_entry(), step.arg);
    } else {
      a.destroy_entry(step.arg);
    }
    EXPECT_EQ(a.get_capacity(), step.capacity_after);
  }
}

// In LastFreedFirstReused, five slots are in use when 1 and then 3 are given back. The next
// creates return 3, then 1, and with nothing left the array doubles from 5 to 10 and hands out 5.
const slot_case kSlotCases[] = {
    {"ZeroSizeIsOneSlot", 0, {{'c', 0, 1}, {'c', 1, 2}, {'c', 2, 4}, {'c', 3, 4}, {'c', 4, 8}}},
    {"NegativeSizeIsOneSlot", -5, {{'c', 0, 1}, {'c', 1, 2}}},
    {"GrowthHandsOutNewSlotsAscending",
     3,
     {{'c', 0, 3},
      {'c', 1, 3},
      {'c', 2, 3},
      {'c', 3, 6},
      {'c', 4, 6},
      {'c', 5, 6},
      {'c', 6, 12},
      {'c', 7, 12}}},
    {"LastFreedFirstReused",
     5,
     {{'c', 0, 5},
      {'c', 1, 5},
      {'c', 2, 5},
      {'c', 3, 5},
      {'c', 4, 5},
      {'d', 1, 5},
      {'d', 3, 5},
      {'c', 3, 5},
      {'c', 1, 5},
      {'c', 5, 10}}},
    {"FreedSlotsBeforeFreshOnes",
     8,
     {{'c', 0, 8},
      {'c', 1, 8},
      {'c', 2, 8},
      {'d', 0, 8},
      {'d', 2, 8},
      {'c', 2, 8},
      {'c', 0, 8},
      {'c', 3, 8},
      {'d', 1, 8},
      {'c', 1, 8},
      {'c', 4, 8}}},
    {"ReuseAcrossGrowth",
     2,
     {{'c', 0, 2},
      {'c', 1, 2},
      {'d', 0, 2},
      {'c', 0, 2},
      {'c', 2, 4},
      {'d', 1, 4},
      {'c', 1, 4},
      {'c', 3, 4},
      {'c', 4, 8},
      {'d', 4, 8},
      {'d', 2, 8},
      {'c', 2, 8},
      {'c', 4, 8},
      {'c', 5, 8}}},
};

INSTANTIATE_TEST_SUITE_P(Table, SlotOrder, testing::ValuesIn(kSlotCases),
                         [](const testing::TestParamInfo<slot_case>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be distinct, so a new row must follow that.
                           return std::string(info.param.name);
                         });

// Giving a slot back releases only its number. The element is neither reset nor destroyed, so the
// next owner of the slot finds the old value and must overwrite it if it matters.
TEST(DynamicArray, ElementKeepsItsValueWhileFree) {
  dynamicarray<int> a(2);
  const int s = a.create_entry();
  a[s] = 42;
  a.destroy_entry(s);
  EXPECT_EQ(a.create_entry(), s);
  EXPECT_EQ(a[s], 42);

  // The same rule for a class type, where a reset on destroy or on reuse would show as an empty
  // string.
  dynamicarray<std::string> names(1);
  const int first = names.create_entry();
  names[first] = "kept";
  names.destroy_entry(first);
  EXPECT_EQ(names.create_entry(), first);
  EXPECT_EQ(names[first], "kept");
}

TEST(DynamicArray, GrowthKeepsEverySlotsElement) {
  dynamicarray<std::string> a(1);
  for (int i = 0; i < 9; ++i) {
    const int s = a.create_entry();
    // An assertion rather than an expectation, because the loop below reads the elements back by
    // loop counter and relies on slot i holding element i.
    ASSERT_EQ(s, i);
    a[s] = "e" + std::to_string(i);
  }
  // Capacity runs 1, 2, 4, 8, 16: the ninth create finds 8 slots taken and doubles once more.
  EXPECT_EQ(a.get_capacity(), 16);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], "e" + std::to_string(i));
}

// create_entries must leave the array exactly as the same number of
// create_entry calls would, across reuse and growth.
TEST(DynamicArray, CreateEntriesMatchesSingleCreates) {
  // Both arrays get slots 0 to 2 filled with 50 to 52, then give back 0 and 2. Six more creates
  // return 2 and 0, grow to 6 for 3, 4 and 5, and grow to 12 for 6.
  dynamicarray<int> one_by_one(3);
  dynamicarray<int> batch(3);
  for (dynamicarray<int>* a : {&one_by_one, &batch}) {
    for (int i = 0; i < 3; ++i) (*a)[a->create_entry()] = 50 + i;
    a->destroy_entry(0);
    a->destroy_entry(2);
  }
  std::vector<int> handed_out;
  for (int i = 0; i < 6; ++i) {
    const int slot = one_by_one.create_entry();
    one_by_one[slot] = 9;
    handed_out.push_back(slot);
  }
  batch.create_entries(6, 9);
  EXPECT_EQ(handed_out, (std::vector<int>{2, 0, 3, 4, 5, 6}));
  EXPECT_EQ(batch.get_capacity(), one_by_one.get_capacity());
  EXPECT_EQ(batch.free_count(), one_by_one.free_count());
  for (int slot : handed_out) EXPECT_EQ(batch[slot], 9) << slot;
  // Slot 1 stayed in use throughout, so the batch fill must not have written its 9 there.
  EXPECT_EQ(batch[1], 51);
  // Equal free counts do not prove equal order; the next slot from each array compares the tops of
  // the two stacks.
  EXPECT_EQ(batch.create_entry(), one_by_one.create_entry());
}

// Fills a with a pattern that leaves free slots in a non-trivial stack order.
void fill_with_holes(dynamicarray<int>& a) {
  // With an initial capacity of 3 this grows to 6 and stores 100 to 105. The index is computed
  // before operator[] runs, so the reference it yields already belongs to the grown storage.
  for (int i = 0; i < 6; ++i) a[a.create_entry()] = 100 + i;
  a.destroy_entry(4);
  a.destroy_entry(1);
  // The free stack now holds 4, 1, 2 with 2 on top, so later creates return 2, 1, 4.
  a.destroy_entry(2);
}

TEST(DynamicArray, AssignmentIsAnExactIndependentCopy) {
  dynamicarray<int> source(3);
  fill_with_holes(source);
  // The target starts larger than the source and has a slot in use, so the assignment has to
  // replace both its capacity and its bookkeeping, not merge with them.
  dynamicarray<int> copy(40);
  copy[copy.create_entry()] = -7;
  copy = source;

  EXPECT_EQ(copy.get_capacity(), source.get_capacity());
  EXPECT_EQ(copy.free_count(), source.free_count());
  for (int i = 0; i < source.get_capacity(); ++i) {
    EXPECT_EQ(copy.is_allocated(i), source.is_allocated(i)) << "slot " << i;
    if (source.is_allocated(i)) {
      EXPECT_EQ(copy[i], source[i]) << "slot " << i;
    }
  }

  // Same stack order: both hand out 2, 1, 4, then grow alike.
  for (int expected : {2, 1, 4, 6, 7}) {
    EXPECT_EQ(source.create_entry(), expected);
    EXPECT_EQ(copy.create_entry(), expected);
  }
  // Elements of freed slots were copied too.
  EXPECT_EQ(copy[1], 101);

  // Writing to and freeing in the copy must leave the source alone, which would fail if the two
  // shared elements or slot records.
  copy[0] = 555;
  copy.destroy_entry(3);
  EXPECT_EQ(source[0], 100);
  EXPECT_TRUE(source.is_allocated(3));
  EXPECT_EQ(source[3], 103);
}

// An assignment that released its own storage before reading from the source would lose the
// elements here. The expected values are those fill_with_holes leaves: capacity 6, three free
// slots, 2 on top.
TEST(DynamicArray, SelfAssignmentChangesNothing) {
  dynamicarray<int> a(3);
  fill_with_holes(a);
  dynamicarray<int>& alias = a;
  a = alias;
  EXPECT_EQ(a.get_capacity(), 6);
  EXPECT_EQ(a.free_count(), 3);
  EXPECT_EQ(a[0], 100);
  EXPECT_EQ(a[5], 105);
  EXPECT_EQ(a.create_entry(), 2);
  EXPECT_EQ(a[2], 102);
}

struct destroy_case {
  const char* name;
  int which;
  const char* message;
};

void PrintTo(const destroy_case& c, std::ostream* os) { *os << c.name; }

class RefusedDestroy : public testing::TestWithParam<destroy_case> {};

// Slots 0 and 2 in use, 1 given back, 3 never used.
TEST_P(RefusedDestroy, ReportsOnStdoutAndChangesNothing) {
  // The free stack holds 3 with 1 on top, giving a free count of 2.
  dynamicarray<int> a(4);
  for (int i = 0; i < 3; ++i) a[a.create_entry()] = 10 + i;
  a.destroy_entry(1);

  // Both streams are captured so that a message sent to the wrong one is noticed.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  a.destroy_entry(GetParam().which);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, GetParam().message);
  EXPECT_EQ(err, "");

  EXPECT_EQ(a.get_capacity(), 4);
  // A refused destroy that still pushed its slot would raise this to 3, and the same number could
  // then be handed out twice.
  EXPECT_EQ(a.free_count(), 2);
  EXPECT_EQ(a[0], 10);
  EXPECT_EQ(a[2], 12);
  EXPECT_EQ(a.create_entry(), 1);
  EXPECT_EQ(a.create_entry(), 3);
  // Slots 1 and 3 were the last free ones, so this create grows the array and returns the first
  // new slot.
  EXPECT_EQ(a.create_entry(), 4);
}

// Compared character for character, including line breaks and the tab; a change of wording in the
// library must be repeated here.
const char kDestroyOutOfRange[] =
    "\n__dynamicarray::destroy_entry(int):\n\twhich is out of range! Can not destroy which.\n";
const char kDestroyNotAllocated[] =
    "\n__dynamicarray::destroy_entry(int):\n\twhich is not allocated! Can not destroy which.\n";

// With a capacity of 4, slot 4 is the first number out of range, while 3 is in range but was not
// handed out, so the two get different messages.
const destroy_case kDestroyCases[] = {
    {"Negative", -1, kDestroyOutOfRange},    {"AtCapacity", 4, kDestroyOutOfRange},
    {"FarBeyond", 1000, kDestroyOutOfRange}, {"GivenBack", 1, kDestroyNotAllocated},
    {"NeverUsed", 3, kDestroyNotAllocated},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedDestroy, testing::ValuesIn(kDestroyCases),
                         [](const testing::TestParamInfo<destroy_case>& info) {
                           return std::string(info.param.name);
                         });

// A one-slot array that was never used takes its storage late; it must
// answer like any other.
TEST(DynamicArray, UnusedOneSlotArrayAnswersLikeAnyOther) {
  // Destroying 0 and then 1 gives one message of each kind in that order: 0 is in range but free,
  // 1 equals the capacity.
  dynamicarray<int> fresh(1);
  testing::internal::CaptureStdout();
  fresh.destroy_entry(0);
  fresh.destroy_entry(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string(kDestroyNotAllocated) + kDestroyOutOfRange);
  EXPECT_FALSE(fresh.is_allocated(0));

  // Assigning the unused array has to bring a five-slot target down to capacity 1, and the copy
  // must then grow to 2 like any other.
  dynamicarray<int> copy(5);
  copy = fresh;
  EXPECT_EQ(copy.get_capacity(), 1);
  EXPECT_EQ(copy.create_entry(), 0);
  EXPECT_EQ(copy.create_entry(), 1);
  EXPECT_EQ(copy.get_capacity(), 2);
  // Creating slots in the copy must not use up the single free slot of the array it came from.
  EXPECT_EQ(fresh.free_count(), 1);

  const child_outcome r = run_in_child([&fresh] { fresh[0] = 1; });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, setlib_test::kNotAllocated);
}

struct fatal_access_case {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything; the array
  // arrives as the argument.
  void (*body)(dynamicarray<int>&);
  const char* message;
};

void PrintTo(const fatal_access_case& c, std::ostream* os) { *os << c.name; }

class FatalAccess : public testing::TestWithParam<fatal_access_case> {};

// Slots 0, 1 and 2 in use in a table of four.
TEST_P(FatalAccess, StopsWithExitOneAndMessageOnStdout) {
  dynamicarray<int> a(4);
  for (int i = 0; i < 3; ++i) a.create_entry();
  // The access is expected to end the process, so it runs in a child and only its exit state and
  // output come back.
  const child_outcome r = run_in_child([&a] { GetParam().body(a); });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, GetParam().message);
  EXPECT_EQ(r.err, "");
}

const char kOverflow[] =
    "\n__dynamicarray::expand():\n\tFATAL ERROR! Integer overflow! Can't grow that big!\n";

const fatal_access_case kFatalAccessCases[] = {
    {"NeverUsedSlot", [](dynamicarray<int>& a) { a[3] = 1; }, setlib_test::kNotAllocated},
    {"GivenBackSlot",
     [](dynamicarray<int>& a) {
       // Slot 1 is in use when the body starts, so it has to be given back here before the access
       // counts as one to a free slot.
       a.destroy_entry(1);
       a[1] = 1;
     },
     setlib_test::kNotAllocated},
    {"MinusOne", [](dynamicarray<int>& a) { a[-1] = 1; }, setlib_test::kOutOfRange},
    {"AtCapacity", [](dynamicarray<int>& a) { a[4] = 1; }, setlib_test::kOutOfRange},
    {"ConstAccess",
     [](dynamicarray<int>& a) {
       // The const reference selects the const operator[], which must make the same range check as
       // the other one.
       const dynamicarray<int>& view = a;
       std::cout << view[7];
     },
     setlib_test::kOutOfRange},
    // The guard must come before any storage is requested: 2^31 slots
    // could not be obtained here.
    {"GrowthPastTwoToThe30",
     [](dynamicarray<int>& a) {
       // Takes slot 3, the last of the four, before the counters are faked; the second
       // create_entry then has to grow and reaches the guard.
       a.create_entry();
       setlib::dynamicarray_test_access::fake_full_at_limit(a);
       a.create_entry();
     },
     kOverflow},
};

INSTANTIATE_TEST_SUITE_P(Table, FatalAccess, testing::ValuesIn(kFatalAccessCases),
                         [](const testing::TestParamInfo<fatal_access_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// The free stack written out in full, as the slot array behaves.
struct slot_model {
  int capacity;
  std::vector<int> stack;  // top at the back
  std::vector<bool> used;
  // Pushes the numbers downwards so that 0 ends at the back and is handed out first.
  explicit slot_model(int n) : capacity(n), used(static_cast<std::size_t>(n), false) {
    for (int i = n - 1; i >= 0; --i) stack.push_back(i);
  }
  // An empty stack doubles the capacity and pushes the new numbers downwards. With capacity 2 it
  // pushes 3 and then 2, so 2 is returned and 3 follows. The loop needs the old capacity, so the
  // doubling comes after it.
  int create() {
    if (stack.empty()) {
      for (int i = 2 * capacity - 1; i >= capacity; --i) stack.push_back(i);
      capacity *= 2;
      used.resize(static_cast<std::size_t>(capacity), false);
    }
    const int slot = stack.back();
    stack.pop_back();
    used[slot] = true;
    return slot;
  }
  // Makes no check: the caller must pass a slot in use, or its number would sit on the stack
  // twice.
  void destroy(int slot) {
    used[slot] = false;
    stack.push_back(slot);
  }
};

// Mostly giving back the highest slot in use (as a set's words are), now
// and then another one, with copies taken on the way: the array must hand
// out and report slots as the written-out stack does, before and after it
// leaves its in-order state.
TEST(DynamicArray, InOrderUseAndItsEndMatchTheFullStack) {
  // The fixed seed makes a failing round and step repeatable.
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    const int initial = 1 + static_cast<int>(rng() % 5);
    dynamicarray<int> a(initial);
    slot_model model(initial);
    std::vector<dynamicarray<int>> copies;
    std::vector<slot_model> copy_models;
    for (int step = 0; step < 300; ++step) {
      std::vector<int> in_use;
      for (int i = 0; i < model.capacity; ++i)
        if (model.used[i]) in_use.push_back(i);
      // 55 of 100 values create a slot. In round 0, 42 values free the highest slot and 3 a random
      // one; by round 39 the shares are 3 and 42, so later rounds break the order sooner.
      const int r = static_cast<int>(rng() % 100);
      if (in_use.empty() || r < 55) {
        const int slot = a.create_entry();
        ASSERT_EQ(slot, model.create()) << round << " " << step;
        a[slot] = step;
      } else if (r < 97 - round) {
        a.destroy_entry(in_use.back());
        model.destroy(in_use.back());
      } else {
        const int slot = in_use[rng() % in_use.size()];
        a.destroy_entry(slot);
        model.destroy(slot);
      }
      ASSERT_EQ(a.get_capacity(), model.capacity);
      ASSERT_EQ(a.free_count(), static_cast<int>(model.stack.size()));
      // Goes one past the last slot on purpose: is_allocated must answer false for a number equal
      // to the capacity.
      for (int i = 0; i <= model.capacity; ++i)
        ASSERT_EQ(a.is_allocated(i), i < model.capacity && model.used[i]);
      // Steps 0, 97, 194 and 291 each take a copy of the array together with its model.
      if (step % 97 == 0) {
        copies.push_back(a);
        copy_models.push_back(model);
      }
    }
    // The originals have moved on since the copies were taken, so matching slots here show that
    // each copy kept its own state.
    for (std::size_t k = 0; k < copies.size(); ++k)
      for (int i = 0; i < 20; ++i) ASSERT_EQ(copies[k].create_entry(), copy_models[k].create());
  }
}

}  // namespace
