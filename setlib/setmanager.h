// The set store: one universe of elements, sets over it as rows of 32-bit
// words, and collections of sets as rows of words over set slots.
#ifndef SETLIB_SETMANAGER_H
#define SETLIB_SETMANAGER_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>

#include "setlib/dynamicarray.h"
#include "setlib/records.h"
#include "setlib/universe_index.h"

namespace setlib {

namespace detail {

[[noreturn]] inline void fatal_stderr(const char* header, const char* message) {
  std::cerr << header << message;
  std::cerr.flush();
  report_if_out_of_memory(message);
  std::exit(1);
}

inline void report(const char* header, const char* message) { std::cerr << header << message; }

inline int count_bits(int word) {
  return __builtin_popcount(static_cast<std::uint32_t>(word));
}

}  // namespace detail

template <class T>
class setmanager {
 public:
  setmanager(int init_size, T* elems);
  ~setmanager() = default;
  setmanager(const setmanager&) = delete;
  setmanager& operator=(const setmanager&) = delete;

  setid create_set();
  void destroy_set(setid s);
  int index_in_universe(T elem);
  int add_to_universe(T elem);
  void add_to_set(T elem, setid s);
  void add_index_to_set(int i, setid s);
  void remove_index_from_set(int i, setid s);
  int is_index_in_set(int i, setid s);
  int get_set_indices(int*& out, setid s);
  int get_set_elements(T*& out, setid s);
  int get_first_element(T& out, setid s);

  colid create_col();
  void destroy_col(colid c);
  void add_to_col(setid s, colid c);
  void remove_setid_from_col(setid s, colid c);
  int get_col_setids(setid*& out, colid c);

  // Set algebra and queries.
  void copy_set(setid a, setid b);
  setid create_set(setid b);
  setid union_sets(setid a, setid b);
  int is_subset(setid a, setid b);
  int are_sets_equal(setid a, setid b);
  int do_sets_intersect(setid a, setid b);
  int get_set_cardinality(setid s);
  int compute_cardinality(setid s);
  void make_set_empty(setid s);

  static int int_pos(int e) { return e / INT_BITS; }
  static int bit_pos(int e) { return e % INT_BITS; }
  // Built in unsigned arithmetic: bit 31 is the sign bit of the word.
  static int compute_mask(int bit) { return static_cast<int>(1u << bit); }

  int get_univ_id() const { return univ_id; }
  int get_universe_size() const { return universe_size; }
  int get_nwords(setid s) { return sets[s.slot].nwords; }

  // The element with element index i of a named universe.
  const T& element_at(int i) { return universe[i]; }

  // Calls visit(i) for every member index i in ascending order, without
  // handing out an array. A foreign set visits nothing.
  template <class Visit>
  void for_each_index(setid s, Visit visit) {
    if (!own(s)) return;
    set& record = sets[s.slot];
    const int* words = record.words.raw();
    int remaining = record.cardinality;
    for (int p = 0; remaining > 0 && p < record.nwords; ++p) {
      std::uint32_t bits = static_cast<std::uint32_t>(words[p]);
      while (bits != 0) {
        visit(p * INT_BITS + __builtin_ctz(bits));
        bits &= bits - 1;
        --remaining;
      }
    }
  }
  int get_col_nwords(colid c) { return cols[c.slot].nwords; }

  // Switches element lookup between the hash index and the plain scan from
  // index 0 upward; both give the same results. For comparison tests.
  void use_hash_index(bool on) {
    hashed_lookup = on && universe_index<T>::available;
    lookup.clear();
    if (hashed_lookup)
      for (int i = 0; i < universe_size; ++i) lookup.insert(universe[i], i);
  }

  static int univcount;

 private:
  bool own(setid s) const { return s.univ_id == univ_id; }
  bool own(colid c) const { return c.univ_id == univ_id; }
  bool out_of_range(int i) const { return i < 0 || (universe_size >= 0 && i >= universe_size); }
  // Appends zero words at the end until there are `count`; a word array
  // always hands out position nwords next.
  static void grow_words(dynamicarray<int>& words, int& nwords, int count) {
    if (nwords >= count) return;
    words.create_entries(count - nwords, 0);
    nwords = count;
  }
  // The word at position p of a listing scan: unchecked while p is in use,
  // checked (and so fatal) past the end, where a wrong count would lead.
  static int scan_word(dynamicarray<int>& words, int nwords, int p) {
    return p < nwords ? words.raw()[p] : words[p];
  }
  int scan_universe(const T& elem);

  dynamicarray<T> universe;
  int universe_size;
  dynamicarray<set> sets;
  dynamicarray<col> cols;
  int univ_id;
  universe_index<T> lookup;
  bool hashed_lookup = universe_index<T>::available;
};

template <class T>
int setmanager<T>::univcount = 0;

template <class T>
setmanager<T>::setmanager(int init_size, T* elems)
    : universe(init_size), universe_size(0), sets(INIT_ALLOC_SETS), cols(INIT_ALLOC_COLS) {
  static const char* const header = "\n__setmanager::setmanager(int, <>*):\n\t";
  univ_id = univcount;
  ++univcount;
  universe_size = init_size;
  if (init_size > 0) {
    if (elems == nullptr)
      detail::fatal_stderr(
          header, "FATAL ERROR! A positive value of init_size necessitates a non-null array!\n");
    for (int i = 0; i < init_size; ++i)
      for (int j = i + 1; j < init_size; ++j)
        if (elems[i] == elems[j])
          detail::fatal_stderr(header, "FATAL ERROR! Duplicates are not allowed in elems!\n");
    for (int i = 0; i < init_size; ++i) {
      const int position = universe.create_entry();
      universe[position] = elems[i];
      if (hashed_lookup) lookup.insert(elems[i], position);
    }
  }
}

template <class T>
setid setmanager<T>::create_set() {
  const int slot = sets.create_entry();
  set& record = sets[slot];
  record.nwords = 0;
  record.cardinality = 0;
  return setid{slot, univ_id};
}

template <class T>
colid setmanager<T>::create_col() {
  const int slot = cols.create_entry();
  cols[slot].nwords = 0;
  return colid{slot, univ_id};
}

template <class T>
void setmanager<T>::destroy_set(setid s) {
  if (!own(s)) {
    detail::report("\n__setmanager::destroy_set(setid):\n\t",
                   "The specified set is not from this universe! Set not destroyed!\n");
    return;
  }
  set& record = sets[s.slot];
  for (int i = record.nwords - 1; i >= 0; --i) record.words.destroy_entry(i);
  sets.destroy_entry(s.slot);
}

template <class T>
void setmanager<T>::destroy_col(colid c) {
  if (!own(c)) {
    detail::report("\n__setmanager::destroy_col(colid):\n\t",
                   "The specified col is not from this universe! Col not destroyed!\n");
    return;
  }
  col& record = cols[c.slot];
  for (int i = record.nwords - 1; i >= 0; --i) record.words.destroy_entry(i);
  cols.destroy_entry(c.slot);
}

template <class T>
int setmanager<T>::scan_universe(const T& elem) {
  if (hashed_lookup) return lookup.find(elem, [this](int i) -> const T& { return universe.raw()[i]; });
  for (int i = 0; i < universe_size; ++i)
    if (universe[i] == elem) return i;
  return -1;
}

template <class T>
int setmanager<T>::index_in_universe(T elem) {
  if (universe_size < 0) {
    detail::report("\n__setmanager::index_in_universe(<>):\n\t",
                   "Cannot use index_in_universe with a default universe! Returning -1!\n");
    return -1;
  }
  return scan_universe(elem);
}

template <class T>
int setmanager<T>::add_to_universe(T elem) {
  static const char* const header = "\n__setmanager::add_to_universe(<>):\n\t";
  if (universe_size < 0) {
    detail::report(header, "Cannot add elements to a default universe! Element not added.\n");
    return -1;
  }
  if (scan_universe(elem) != -1) {
    std::cerr << header << "This element -" << elem
              << "- is already in the universe! Element not added.\n";
    return -1;
  }
  const int position = universe.create_entry();
  try {
    universe[position] = elem;
    if (hashed_lookup) lookup.insert(elem, position);
  } catch (const std::bad_alloc&) {
    detail::fatal_stderr(header, "FATAL ERROR! Out of memory! Element not added.\n");
  }
  const int index = universe_size;
  ++universe_size;
  return index;
}

template <class T>
void setmanager<T>::add_to_set(T elem, setid s) {
  static const char* const header = "\n__setmanager::add_to_set(<>, setid):\n\t";
  if (!own(s)) {
    detail::report(header, "The specified set is not from this universe! Element not added!\n");
    return;
  }
  if (universe_size < 0) {
    detail::report(
        header,
        "This function can't be used with default universe! Use add_index_to_set instead!\n");
    return;
  }
  const int index = scan_universe(elem);
  if (index == -1) {
    std::cerr << "\n elem = " << elem << std::endl;
    detail::report(header,
                   "The specified element is not present in the universe! Element not added!\n");
    return;
  }
  add_index_to_set(index, s);
}

template <class T>
void setmanager<T>::add_index_to_set(int i, setid s) {
  static const char* const header = "\n__setmanager::add_index_to_set(int, setid):\n\t";
  if (!own(s)) {
    detail::report(header, "The specified set is not from this universe! Element not added!\n");
    return;
  }
  if (out_of_range(i)) {
    detail::report(header, "The element index is out of range! Element not added!\n");
    return;
  }
  const int w = int_pos(i);
  const int mask = compute_mask(bit_pos(i));
  set& record = sets[s.slot];
  grow_words(record.words, record.nwords, w + 1);
  int& word = record.words[w];
  if ((word & mask) == 0) {
    word |= mask;
    ++record.cardinality;
  }
}

template <class T>
void setmanager<T>::remove_index_from_set(int i, setid s) {
  static const char* const header = "\n__setmanager::remove_index_from_set(int, setid):\n\t";
  if (!own(s)) {
    detail::report(header,
                   "The specified set is not from this universe! Element not removed!\n");
    return;
  }
  if (out_of_range(i)) {
    detail::report(header, "The element index is out of range! Element not removed!\n");
    return;
  }
  const int w = int_pos(i);
  const int mask = compute_mask(bit_pos(i));
  set& record = sets[s.slot];
  if (record.nwords <= w) return;
  int& word = record.words[w];
  if ((word & mask) != 0) {
    word &= ~mask;
    --record.cardinality;
  }
}

template <class T>
int setmanager<T>::is_index_in_set(int i, setid s) {
  static const char* const header = "\n__setmanager::is_index_in_set(int, setid):\n\t";
  if (!own(s)) {
    detail::report(header, "The specified set is not from this universe! Index not checked!\n");
    return -1;
  }
  if (out_of_range(i)) {
    detail::report(header, "The element index is out of range! Index not checked!\n");
    return -1;
  }
  const int w = int_pos(i);
  set& record = sets[s.slot];
  if (record.nwords <= w) return 0;
  return (record.words[w] & compute_mask(bit_pos(i))) != 0 ? 1 : 0;
}

template <class T>
int setmanager<T>::get_set_indices(int*& out, setid s) {
  static const char* const header = "\n__setmanager::get_set_indices(int *&, setid):\n\t";
  // The scans stop at the member that brings the count to `cardinality`;
  // later words are not read.
  if (!own(s)) {
    detail::report(header, "The specified set is not from this universe! Can not get indices!\n");
    return -1;
  }
  set& record = sets[s.slot];
  const int cardinality = record.cardinality;
  int* result = new (std::nothrow) int[static_cast<std::size_t>(cardinality)];
  if (result == nullptr)
    detail::fatal_stderr(header, "FATAL ERROR! Out of memory! Can not get set indices!\n");
  out = result;
  int k = 0;
  for (int p = 0; k < cardinality; ++p) {
    std::uint32_t bits = static_cast<std::uint32_t>(scan_word(record.words, record.nwords, p));
    while (bits != 0 && k < cardinality) {
      result[k++] = p * INT_BITS + __builtin_ctz(bits);
      bits &= bits - 1;
    }
  }
  return k;
}

template <class T>
int setmanager<T>::get_set_elements(T*& out, setid s) {
  static const char* const header = "\n__setmanager::get_set_elements(<> *&, setid):\n\t";
  if (!own(s)) {
    detail::report(header,
                   "The specified set is not from this universe! Can not get elements!\n");
    return -1;
  }
  if (universe_size < 0) {
    detail::report(
        header,
        "This function can't work with default universe! Use get_set_indices instead!\n");
    return -1;
  }
  set& record = sets[s.slot];
  const int cardinality = record.cardinality;
  T* result = new (std::nothrow) T[static_cast<std::size_t>(cardinality)];
  if (result == nullptr)
    detail::fatal_stderr(header, "FATAL ERROR! Out of memory! Can not get set elements!\n");
  out = result;
  int k = 0;
  try {
    for (int p = 0; k < cardinality; ++p) {
      std::uint32_t bits = static_cast<std::uint32_t>(scan_word(record.words, record.nwords, p));
      while (bits != 0 && k < cardinality) {
        result[k++] = universe[p * INT_BITS + __builtin_ctz(bits)];
        bits &= bits - 1;
      }
    }
  } catch (const std::bad_alloc&) {
    detail::fatal_stderr(header, "FATAL ERROR! Out of memory! Can not get set elements!\n");
  }
  return k;
}

template <class T>
int setmanager<T>::get_first_element(T& out, setid s) {
  static const char* const header = "\n__setmanager::get_first_element(<> &, setid):\n\t";
  if (!own(s)) {
    detail::report(header,
                   "The specified set is not from this universe! Can not get frist element!\n");
    return -1;
  }
  if (universe_size < 0) {
    detail::report(
        header,
        "This function can't work with default universe! Use get_first_index instead!\n");
    return -1;
  }
  set& record = sets[s.slot];
  if (record.cardinality == 0) return 0;
  for (int p = 0; p < record.nwords; ++p) {
    const std::uint32_t bits = static_cast<std::uint32_t>(record.words[p]);
    if (bits != 0) {
      out = universe[p * INT_BITS + __builtin_ctz(bits)];
      return 1;
    }
  }
  return 0;
}

template <class T>
void setmanager<T>::add_to_col(setid s, colid c) {
  static const char* const header = "\n__setmanager::add_to_col(setid, colid):\n\t";
  if (!own(c)) {
    detail::report(header, "The specified col is not from this universe! Set not added!\n");
    return;
  }
  if (!own(s)) {
    detail::report(header, "The specified set is not from this universe! Set not added!\n");
    return;
  }
  const int w = int_pos(s.slot);
  const int mask = compute_mask(bit_pos(s.slot));
  col& record = cols[c.slot];
  grow_words(record.words, record.nwords, w + 1);
  record.words[w] |= mask;
}

template <class T>
void setmanager<T>::remove_setid_from_col(setid s, colid c) {
  static const char* const header = "\n__setmanager::remove_setid_from_col(setid, colid):\n\t";
  if (!own(c)) {
    detail::report(header, "The specified col is not from this universe! Setid not removed!\n");
    return;
  }
  if (!own(s)) {
    detail::report(header, "The specified set is not from this universe! Setid not removed!\n");
    return;
  }
  const int w = int_pos(s.slot);
  col& record = cols[c.slot];
  if (record.nwords <= w) return;
  record.words[w] &= ~compute_mask(bit_pos(s.slot));
}

template <class T>
int setmanager<T>::get_col_setids(setid*& out, colid c) {
  static const char* const header = "\n__setmanager::get_col_setids(setid *&, colid):\n\t";
  if (!own(c)) {
    detail::report(header, "The specified col is not from this universe! Can not get setids!\n");
    return -1;
  }
  col& record = cols[c.slot];
  const std::size_t room = static_cast<std::size_t>(record.nwords) * INT_BITS;
  setid* result = new (std::nothrow) setid[room];
  if (result == nullptr)
    detail::fatal_stderr(header, "FATAL ERROR! Out of memory! Can not get setids!\n");
  out = result;
  int k = 0;
  for (int p = 0; p < record.nwords; ++p) {
    std::uint32_t bits = static_cast<std::uint32_t>(record.words[p]);
    while (bits != 0) {
      result[k++] = setid{p * INT_BITS + __builtin_ctz(bits), univ_id};
      bits &= bits - 1;
    }
  }
  return k;
}

}  // namespace setlib

#include "setlib/set_algebra.h"

#endif
