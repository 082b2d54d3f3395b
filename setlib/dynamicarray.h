// Growable slot array: hands out slot indices from a stack of free slots and
// doubles its storage when none is left. Slot numbers are visible in the
// programs' reports, so the hand-out order below is part of the behaviour.
#ifndef SETLIB_DYNAMICARRAY_H
#define SETLIB_DYNAMICARRAY_H

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>
#include <utility>

namespace setlib {

struct dynamicarray_test_access;

namespace detail {

// Fatal stops end the process through a normal exit so that open file
// streams are flushed on the way out.
[[noreturn]] inline void fatal_stdout(const char* message) {
  std::cout << message;
  std::cout.flush();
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
    if (!obtain(n, data, allocated, free_slots))
      detail::fatal_stdout(
          "\n__dynamicarray::dynamicarray(int):\n\tFATAL ERROR! Out of memory!\n");
    for (int i = 0; i < n; ++i) {
      free_slots[i] = n - 1 - i;
      allocated[i] = 0;
    }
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
    int index = free_slots[top - 1];
    allocated[index] = 1;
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
    if (data == nullptr || allocated[which] == 0) {
      std::cout << "\n__dynamicarray::destroy_entry(int):\n\twhich is not allocated! "
                   "Can not destroy which.\n";
      return;
    }
    allocated[which] = 0;
    free_slots[top] = which;
    ++top;
  }

  T& operator[](int which) {
    check_access(which);
    return data[which];
  }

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
    if (other.data == nullptr) {  // an unused one-slot array stays so
      data = nullptr;
      allocated = nullptr;
      free_slots = nullptr;
      return;
    }
    if (!obtain(capacity, data, allocated, free_slots))
      detail::fatal_stdout(
          "\n__dynamicarray::copyd(const dynamicarray &):\n\tFATAL ERROR! Out of memory!\n");
    for (int i = 0; i < capacity; ++i) {
      data[i] = other.data[i];
      free_slots[i] = other.free_slots[i];
      allocated[i] = other.allocated[i];
    }
  }

  int get_capacity() const { return capacity; }
  int free_count() const { return top; }
  bool is_allocated(int which) const {
    return which >= 0 && which < capacity && data != nullptr && allocated[which] != 0;
  }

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

  void take_top(const T& value) {
    const int index = free_slots[--top];
    allocated[index] = 1;
    data[index] = value;
  }

  // Moves to `new_capacity` slots and stacks the new ones so that they are
  // handed out in ascending order. Only called with an empty stack.
  void grow_to(int new_capacity) {
    if (data == nullptr) materialize();
    const int old_capacity = capacity;
    T* new_data = nullptr;
    std::int16_t* new_allocated = nullptr;
    int* new_free_slots = nullptr;
    if (!obtain(new_capacity, new_data, new_allocated, new_free_slots))
      detail::fatal_stdout("\n__dynamicarray::expand():\n\tFATAL ERROR! Out of memory!\n");
    for (int i = 0; i < old_capacity; ++i) {
      new_data[i] = std::move(data[i]);
      new_free_slots[i] = free_slots[i];
      new_allocated[i] = allocated[i];
    }
    release();
    data = new_data;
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
    if (!obtain(1, data, allocated, free_slots))
      detail::fatal_stdout(
          "\n__dynamicarray::dynamicarray(int):\n\tFATAL ERROR! Out of memory!\n");
    free_slots[0] = 0;
    allocated[0] = 0;
  }

  void check_access(int which) const {
    if (which < 0 || which >= capacity)
      detail::fatal_stdout(
          "\n__dynamicarray::operator[](int):\n\tFATAL ERROR! which out of range! Bad array "
          "access.\n");
    if (data == nullptr || allocated[which] == 0)
      detail::fatal_stdout(
          "\n__dynamicarray::operator[](int):\n\tFATAL ERROR! which not allocated! Bad array "
          "access.\n");
  }

  static bool obtain(int n, T*& d, std::int16_t*& flags, int*& stack) {
    // Value-initialised, so that int words hold 0 rather than garbage: a free
    // slot is copied by growth and assignment like any other.
    d = new (std::nothrow) T[n]();
    flags = new (std::nothrow) std::int16_t[n];
    stack = new (std::nothrow) int[n];
    if (d && flags && stack) return true;
    delete[] d;
    delete[] flags;
    delete[] stack;
    d = nullptr;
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
