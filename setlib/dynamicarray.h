// Growable slot array: hands out slot indices from a stack of free slots and
// doubles its storage when none is left. Slot numbers are visible in the
// programs' reports, so the hand-out order below is part of the behaviour.
//
// While slots are handed out in ascending order and given back from the
// highest one down (as a set's words are), the slots in use are exactly
// 0 .. capacity - top - 1 and the free stack holds the rest in descending
// order. In that state the flags and the stack are implied and not stored;
// they are written out the first time a slot is given back out of turn.
#ifndef SETLIB_DYNAMICARRAY_H
#define SETLIB_DYNAMICARRAY_H

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>
#include <utility>
#include <vector>

namespace setlib {

struct dynamicarray_test_access;

namespace detail {

// Set by a program that has more to say when memory runs out: how far its
// run came. Called after the library's own message, before the exit.
inline void (*out_of_memory_report)() = nullptr;

// Fatal stops end the process through a normal exit so that open file
// streams are flushed on the way out.
[[noreturn]] inline void fatal_stdout(const char* message) {
  std::cout << message;
  std::cout.flush();
  std::exit(1);
}

// The same when memory ran out, with the program's word after the message.
[[noreturn]] inline void fatal_out_of_memory_stdout(const char* message) {
  std::cout << message;
  std::cout.flush();
  if (out_of_memory_report != nullptr) out_of_memory_report();
  std::exit(1);
}

}  // namespace detail

template <class T>
class dynamicarray {
 public:
  explicit dynamicarray(int n = 1) {
    if (n <= 0) n = 1;
    capacity = n;
    top = n;
    // A one-slot array gets its storage when it is first used: most set
    // records of a grown table never use theirs.
    if (n == 1) return;
    if (!obtain(n, data))
      detail::fatal_out_of_memory_stdout(
          "\n__dynamicarray::dynamicarray(int):\n\tFATAL ERROR! Out of memory!\n");
  }

  dynamicarray(const dynamicarray& other) { copyd(other); }

  dynamicarray(dynamicarray&& other) noexcept : dynamicarray(1) { swap(other); }

  ~dynamicarray() { release(); }

  dynamicarray& operator=(const dynamicarray& other) {
    if (this == &other) return *this;
    release();
    copyd(other);
    return *this;
  }

  // Used when a table of records grows: the old storage is dropped right
  // after, so taking it over gives the same result as a deep copy.
  dynamicarray& operator=(dynamicarray&& other) noexcept {
    if (this != &other) swap(other);
    return *this;
  }

  int create_entry() {
    if (data == nullptr) materialize();
    if (top == 0) expand();
    const int index = stack_top();
    if (allocated != nullptr) allocated[index] = 1;
    --top;
    return index;
  }

  // Hands out `count` slots exactly as `count` calls of create_entry would,
  // and sets each element handed out to `value`.
  void create_entries(int count, const T& value) {
    if (data == nullptr) materialize();
    int k = 0;
    for (; k < count && top > 0; ++k) take_top(value);
    if (k == count) return;
    // The doublings that the remaining entries would cause one by one, in
    // one step: the slots handed out and those left on the stack come out
    // the same.
    long long target = capacity;
    while (target - capacity < count - k) {
      check_doubling(static_cast<int>(target));
      target *= 2;
    }
    grow_to(static_cast<int>(target));
    for (; k < count; ++k) take_top(value);
  }

  void destroy_entry(int which) {
    if (which < 0 || which >= capacity) {
      std::cout << "\n__dynamicarray::destroy_entry(int):\n\twhich is out of range! "
                   "Can not destroy which.\n";
      return;
    }
    if (!in_use(which)) {
      std::cout << "\n__dynamicarray::destroy_entry(int):\n\twhich is not allocated! "
                   "Can not destroy which.\n";
      return;
    }
    if (allocated == nullptr) {
      // The highest slot in use keeps the order; any other ends it.
      if (which == capacity - top - 1) {
        ++top;
        return;
      }
      write_out_bookkeeping();
    }
    allocated[which] = 0;
    free_slots[top] = which;
    ++top;
  }

  T& operator[](int which) {
    check_access(which);
    return data[which];
  }

  // The slots that create_entry would hand out next, in that order, before
  // the array grows; every slot from capacity() on comes after them in
  // ascending order. For a caller that plays the hand-out through without
  // the records.
  std::vector<int> free_in_hand_out_order() const {
    std::vector<int> order;
    if (data == nullptr) {
      for (int i = 0; i < capacity; ++i) order.push_back(i);
      return order;
    }
    for (int k = top; k > 0; --k)
      order.push_back(allocated == nullptr ? capacity - k : free_slots[k - 1]);
    return order;
  }
  int slot_capacity() const { return capacity; }

  const T& operator[](int which) const {
    check_access(which);
    return data[which];
  }

  void expand() {
    check_doubling(capacity);
    grow_to(2 * capacity);
  }

  void copyd(const dynamicarray& other) {
    capacity = other.capacity;
    top = other.top;
    data = nullptr;
    allocated = nullptr;
    free_slots = nullptr;
    if (other.data == nullptr) return;  // an unused one-slot array stays so
    if (!obtain(capacity, data) ||
        (other.allocated != nullptr && !obtain_bookkeeping(capacity, allocated, free_slots))) {
      release();
      detail::fatal_out_of_memory_stdout(
          "\n__dynamicarray::copyd(const dynamicarray &):\n\tFATAL ERROR! Out of memory!\n");
    }
    for (int i = 0; i < capacity; ++i) data[i] = other.data[i];
    if (other.allocated == nullptr) return;
    for (int i = 0; i < capacity; ++i) {
      free_slots[i] = other.free_slots[i];
      allocated[i] = other.allocated[i];
    }
  }

  int get_capacity() const { return capacity; }
  int free_count() const { return top; }
  bool is_allocated(int which) const { return which >= 0 && which < capacity && in_use(which); }

  // Unchecked access for the set algebra's inner loops, which only touch
  // positions they know to be in use.
  T* raw() { return data; }
  const T* raw() const { return data; }

 private:
  friend struct dynamicarray_test_access;

  // Checked before any storage is requested.
  static void check_doubling(int from) {
    if (from >= 1073741824)
      detail::fatal_stdout(
          "\n__dynamicarray::expand():\n\tFATAL ERROR! Integer overflow! Can't grow that "
          "big!\n");
  }

  // The slot on top of the free stack; the stack is not empty.
  int stack_top() const { return allocated == nullptr ? capacity - top : free_slots[top - 1]; }

  // For a slot within the capacity.
  bool in_use(int which) const {
    if (data == nullptr) return false;
    return allocated == nullptr ? which < capacity - top : allocated[which] != 0;
  }

  void take_top(const T& value) {
    const int index = stack_top();
    --top;
    if (allocated != nullptr) allocated[index] = 1;
    data[index] = value;
  }

  // Writes out the flags and the stack that the ordered state implies.
  void write_out_bookkeeping() {
    if (!obtain_bookkeeping(capacity, allocated, free_slots))
      detail::fatal_out_of_memory_stdout(
          "\n__dynamicarray::destroy_entry(int):\n\tFATAL ERROR! Out of memory!\n");
    const int used = capacity - top;
    for (int i = 0; i < capacity; ++i) allocated[i] = i < used ? 1 : 0;
    for (int k = 0; k < top; ++k) free_slots[k] = capacity - 1 - k;
  }

  // Moves to `new_capacity` slots and stacks the new ones so that they are
  // handed out in ascending order. Only called with an empty stack.
  void grow_to(int new_capacity) {
    if (data == nullptr) materialize();
    const int old_capacity = capacity;
    T* new_data = nullptr;
    std::int16_t* new_allocated = nullptr;
    int* new_free_slots = nullptr;
    // With an empty stack every slot is in use: an ordered array stays so.
    if (!obtain(new_capacity, new_data) ||
        (allocated != nullptr &&
         !obtain_bookkeeping(new_capacity, new_allocated, new_free_slots))) {
      delete[] new_data;
      detail::fatal_out_of_memory_stdout(
          "\n__dynamicarray::expand():\n\tFATAL ERROR! Out of memory!\n");
    }
    for (int i = 0; i < old_capacity; ++i) new_data[i] = std::move(data[i]);
    const bool ordered = allocated == nullptr;
    if (!ordered)
      for (int i = 0; i < old_capacity; ++i) {
        new_free_slots[i] = free_slots[i];
        new_allocated[i] = allocated[i];
      }
    release();
    data = new_data;
    if (ordered) {
      top += new_capacity - old_capacity;
      capacity = new_capacity;
      return;
    }
    allocated = new_allocated;
    free_slots = new_free_slots;
    for (int i = old_capacity; i < new_capacity; ++i) {
      free_slots[top] = new_capacity - 1 - (i - old_capacity);
      ++top;
      allocated[i] = 0;
    }
    capacity = new_capacity;
  }

  // The storage of a one-slot array, as the constructor would have made it.
  void materialize() {
    if (!obtain(1, data))
      detail::fatal_out_of_memory_stdout(
          "\n__dynamicarray::dynamicarray(int):\n\tFATAL ERROR! Out of memory!\n");
  }

  void check_access(int which) const {
    if (which < 0 || which >= capacity)
      detail::fatal_stdout(
          "\n__dynamicarray::operator[](int):\n\tFATAL ERROR! which out of range! Bad array "
          "access.\n");
    if (!in_use(which))
      detail::fatal_stdout(
          "\n__dynamicarray::operator[](int):\n\tFATAL ERROR! which not allocated! Bad array "
          "access.\n");
  }

  static bool obtain(int n, T*& d) {
    // Value-initialised, so that int words hold 0 rather than garbage: a free
    // slot is copied by growth and assignment like any other.
    d = new (std::nothrow) T[n]();
    return d != nullptr;
  }

  static bool obtain_bookkeeping(int n, std::int16_t*& flags, int*& stack) {
    flags = new (std::nothrow) std::int16_t[n];
    stack = new (std::nothrow) int[n];
    if (flags && stack) return true;
    delete[] flags;
    delete[] stack;
    flags = nullptr;
    stack = nullptr;
    return false;
  }

  void release() {
    delete[] data;
    delete[] allocated;
    delete[] free_slots;
    data = nullptr;
    allocated = nullptr;
    free_slots = nullptr;
  }

  void swap(dynamicarray& other) noexcept {
    std::swap(data, other.data);
    std::swap(allocated, other.allocated);
    std::swap(free_slots, other.free_slots);
    std::swap(capacity, other.capacity);
    std::swap(top, other.top);
  }

  T* data = nullptr;
  std::int16_t* allocated = nullptr;
  int* free_slots = nullptr;
  int capacity = 0;
  int top = 0;
};

}  // namespace setlib

#endif
