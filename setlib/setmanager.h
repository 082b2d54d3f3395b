// The set store: one universe of elements, sets over it as rows of 32-bit
// words, and collections of sets as rows of words over set slots.
#ifndef SETLIB_SETMANAGER_H
#define SETLIB_SETMANAGER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "setlib/dynamicarray.h"
#include "setlib/records.h"
#include "setlib/universe_index.h"

namespace setlib {

namespace detail {

[[noreturn]] inline void fatal_stderr(const char* header, const char* message) {
  std::cerr << header << message;
  std::cerr.flush();
  std::exit(1);
}

// The same when memory ran out, with the program's word after the message.
[[noreturn]] inline void fatal_out_of_memory_stderr(const char* header, const char* message) {
  std::cerr << header << message;
  std::cerr.flush();
  if (out_of_memory_report != nullptr) out_of_memory_report();
  std::exit(1);
}

inline void report(const char* header, const char* message) { std::cerr << header << message; }

// Out of line and cold: the guards stay a compare and a branch where they pass.
[[gnu::noinline, gnu::cold]] inline void report_out_of_range(const char* header,
                                                             const char* outcome) {
  const std::string message = std::string("The element index is out of range! ") + outcome + "\n";
  report(header, message.c_str());
}

// The refusal of an id of another manager: `kind` is "set" or "col".
[[gnu::noinline, gnu::cold]] inline void report_foreign(const char* header, const char* kind,
                                                        const char* outcome) {
  const std::string message =
      std::string("The specified ") + kind + " is not from this universe! " + outcome + "\n";
  report(header, message.c_str());
}

inline int count_bits(int word) { return __builtin_popcount(static_cast<std::uint32_t>(word)); }

}  // namespace detail

// Rules that hold for every operation below:
// - An id of another manager (its univ_id differs) is refused: a diagnostic
//   on standard error, nothing changed, and the int operations return -1.
// - An id whose slot is not in use (destroyed, or never handed out) ends the
//   process with status 1 through the slot array's diagnostic on standard
//   output; so does running out of memory.
// - Arrays handed out by the listing operations (get_set_indices,
//   get_set_elements, get_col_setids) belong to the caller, who releases
//   them with delete[]; setlib/listing.h gives the same as vectors.
// - A named universe starts from `elems` (or empty) and grows by
//   add_to_universe; a default universe (init_size < 0) has no names, and the
//   operations by name refuse it with a diagnostic.
template <class T>
class setmanager {
 public:
  // Ends the process when init_size > 0 and elems is null or holds duplicates.
  setmanager(int init_size, T* elems);
  ~setmanager() = default;
  setmanager(const setmanager&) = delete;
  setmanager& operator=(const setmanager&) = delete;

  // A new empty set, in the slot that the slot array hands out next.
  setid create_set();
  // Frees the set's slot; later use of the id ends the process.
  void destroy_set(setid s);
  // Empties the set and hands its words' storage back; the slot stays
  // taken, so every later set takes the slot it would have taken.
  void release_storage(setid s);
  // The element index of elem, -1 when it is not in the universe (quietly)
  // or the universe is a default one (with a diagnostic).
  int index_in_universe(T elem);
  // The new element's index, -1 (with a diagnostic) when it is there already
  // or the universe is a default one. Ends the process when out of memory.
  int add_to_universe(T elem);
  // Adds the element by name; a diagnostic, nothing added, when it is unknown.
  void add_to_set(T elem, setid s);
  // Adds element index i; a diagnostic, nothing added, when i is out of range.
  void add_index_to_set(int i, setid s);
  // Adds the `count` element indices at `indices`, as add_index_to_set
  // would one by one, with one growth of the set's words.
  void add_indices_to_set(const int* indices, int count, setid s);
  // Removes element index i; a diagnostic when i is out of range.
  void remove_index_from_set(int i, setid s);
  // 1 when i is in s, 0 when not, -1 (with a diagnostic) when i is out of range.
  int is_index_in_set(int i, setid s);
  // Hands out a new array of the member indices, ascending; returns their count.
  int get_set_indices(int*& out, setid s);
  // Hands out a new array of the members' elements, by ascending index; returns their count.
  int get_set_elements(T*& out, setid s);
  // Stores the element of the lowest member and returns 1; 0 for an empty set.
  int get_first_element(T& out, setid s);

  // A new empty collection.
  colid create_col();
  // Frees the collection's slot, not its sets; later use of the id ends the process.
  void destroy_col(colid c);
  // Adds the set's slot to the collection (the set itself is not copied).
  void add_to_col(setid s, colid c);
  // Takes the set's slot out of the collection; the set lives on.
  void remove_setid_from_col(setid s, colid c);
  // Hands out a new array of the collection's sets, in ascending slot; returns their count.
  int get_col_setids(setid*& out, colid c);

  // Set algebra and queries.
  // Makes a equal to b.
  void copy_set(setid a, setid b);
  // A new set equal to b.
  setid create_set(setid b);
  // A new set, a and b united; {-1, -1} for a foreign id.
  setid union_sets(setid a, setid b);
  // 1 when every member of a is in b, else 0.
  int is_subset(setid a, setid b);
  // 1 when a and b have the same members, else 0.
  int are_sets_equal(setid a, setid b);
  // 1 when a and b share a member, else 0.
  int do_sets_intersect(setid a, setid b);
  // The number of members, as kept.
  int get_set_cardinality(setid s);
  // Counts the members again from the words, keeps and returns the count.
  int compute_cardinality(setid s);
  // Removes every member.
  void make_set_empty(setid s);

  // The word and the bit within it that hold element index e.
  static int int_pos(int e) { return e / INT_BITS; }
  static int bit_pos(int e) { return e % INT_BITS; }
  // The word with only `bit` set, built in unsigned arithmetic: bit 31 is the sign bit.
  static int compute_mask(int bit) { return static_cast<int>(1u << bit); }

  // The id that this manager's sets and collections carry.
  int get_univ_id() const { return univ_id; }
  // Elements in the universe (a named one), or the size given (a default one).
  int get_universe_size() const { return universe_size; }
  // Words in use by the set, members at 32 * nwords and above being absent.
  int get_nwords(setid s) { return sets[s.slot].nwords; }
  // The set slots that create_set would hand out next, in that order, and
  // from which slot on the later ones come in ascending order.
  std::vector<int> set_slots_in_hand_out_order() const { return sets.free_in_hand_out_order(); }
  int first_slot_after_them() const { return sets.slot_capacity(); }

  // The element with element index i of a named universe; i is not checked.
  const T& element_at(int i) { return universe[i]; }

  // Calls visit(i) for every member index i in ascending order, without
  // handing out an array. A foreign set visits nothing, quietly.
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
  // Words in use by the collection.
  int get_col_nwords(colid c) { return cols[c.slot].nwords; }

  // Switches element lookup between the hash index and the plain scan from
  // index 0 upward; both give the same results. For comparison tests.
  void use_hash_index(bool on) {
    hashed_lookup = on && universe_index<T>::available;
    lookup.clear();
    if (hashed_lookup)
      for (int i = 0; i < universe_size; ++i) lookup.insert(universe[i], i);
  }
  // Rebuilds the hash index under another key than this process's own. For
  // tests: no result depends on the key.
  void use_hash_key(const hash_key& key) {
    lookup.clear();
    lookup.use_key(key);
    use_hash_index(hashed_lookup);
  }

  // Managers made so far in this process; the next one's univ_id.
  static int univcount;

 private:
  bool own(setid s) const { return s.univ_id == univ_id; }
  bool own(colid c) const { return c.univ_id == univ_id; }
  // The guard that opens an operation: true, after the diagnostic "The
  // specified set (col) is not from this universe! <outcome>", when the id
  // belongs to another manager.
  bool foreign(setid s, const char* header, const char* outcome) const {
    if (own(s)) return false;
    detail::report_foreign(header, "set", outcome);
    return true;
  }
  bool foreign(colid c, const char* header, const char* outcome) const {
    if (own(c)) return false;
    detail::report_foreign(header, "col", outcome);
    return true;
  }
  // For two sets: one diagnostic when either is foreign.
  bool foreign(setid a, setid b, const char* header, const char* outcome) const {
    return foreign(own(a) ? b : a, header, outcome);
  }
  bool out_of_range(int i) const { return i < 0 || (universe_size >= 0 && i >= universe_size); }
  // The guard of the operations by element index: true, after the
  // diagnostic "The element index is out of range! <outcome>", when i is.
  bool index_refused(int i, const char* header, const char* outcome) const {
    if (!out_of_range(i)) return false;
    detail::report_out_of_range(header, outcome);
    return true;
  }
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
void setmanager<T>::release_storage(setid s) {
  if (foreign(s, "\n__setmanager::release_storage(setid):\n\t", "Storage not released!")) return;
  set& record = sets[s.slot];
  record.words = dynamicarray<int>(1);
  record.nwords = 0;
  record.cardinality = 0;
}

template <class T>
void setmanager<T>::destroy_set(setid s) {
  if (foreign(s, "\n__setmanager::destroy_set(setid):\n\t", "Set not destroyed!")) return;
  set& record = sets[s.slot];
  for (int i = record.nwords - 1; i >= 0; --i) record.words.destroy_entry(i);
  sets.destroy_entry(s.slot);
}

template <class T>
void setmanager<T>::destroy_col(colid c) {
  if (foreign(c, "\n__setmanager::destroy_col(colid):\n\t", "Col not destroyed!")) return;
  col& record = cols[c.slot];
  for (int i = record.nwords - 1; i >= 0; --i) record.words.destroy_entry(i);
  cols.destroy_entry(c.slot);
}

template <class T>
int setmanager<T>::scan_universe(const T& elem) {
  if (hashed_lookup)
    return lookup.find(elem, [this](int i) -> const T& { return universe.raw()[i]; });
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
    detail::fatal_out_of_memory_stderr(header, "FATAL ERROR! Out of memory! Element not added.\n");
  }
  const int index = universe_size;
  ++universe_size;
  return index;
}

template <class T>
void setmanager<T>::add_to_set(T elem, setid s) {
  static const char* const header = "\n__setmanager::add_to_set(<>, setid):\n\t";
  if (foreign(s, header, "Element not added!")) return;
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
  if (foreign(s, header, "Element not added!")) return;
  if (index_refused(i, header, "Element not added!")) return;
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
void setmanager<T>::add_indices_to_set(const int* indices, int count, setid s) {
  static const char* const header =
      "\n__setmanager::add_indices_to_set(const int*, int, setid):\n\t";
  if (foreign(s, header, "Elements not added!")) return;
  int highest = -1;
  for (int k = 0; k < count; ++k) {
    if (out_of_range(indices[k])) {
      // Each refused index gets its own diagnostic, as one by one.
      for (int j = 0; j < count; ++j) add_index_to_set(indices[j], s);
      return;
    }
    highest = std::max(highest, indices[k]);
  }
  if (highest < 0) return;
  set& record = sets[s.slot];
  grow_words(record.words, record.nwords, int_pos(highest) + 1);
  int* const words = record.words.raw();
  for (int k = 0; k < count; ++k) {
    int& word = words[int_pos(indices[k])];
    const int mask = compute_mask(bit_pos(indices[k]));
    if ((word & mask) == 0) {
      word |= mask;
      ++record.cardinality;
    }
  }
}

template <class T>
void setmanager<T>::remove_index_from_set(int i, setid s) {
  static const char* const header = "\n__setmanager::remove_index_from_set(int, setid):\n\t";
  if (foreign(s, header, "Element not removed!")) return;
  if (index_refused(i, header, "Element not removed!")) return;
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
  if (foreign(s, header, "Index not checked!")) return -1;
  if (index_refused(i, header, "Index not checked!")) return -1;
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
  if (foreign(s, header, "Can not get indices!")) return -1;
  set& record = sets[s.slot];
  const int cardinality = record.cardinality;
  int* result = new (std::nothrow) int[cardinality];
  if (result == nullptr)
    detail::fatal_out_of_memory_stderr(header,
                                       "FATAL ERROR! Out of memory! Can not get set indices!\n");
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
  if (foreign(s, header, "Can not get elements!")) return -1;
  if (universe_size < 0) {
    detail::report(
        header, "This function can't work with default universe! Use get_set_indices instead!\n");
    return -1;
  }
  set& record = sets[s.slot];
  const int cardinality = record.cardinality;
  T* result = new (std::nothrow) T[cardinality];
  if (result == nullptr)
    detail::fatal_out_of_memory_stderr(header,
                                       "FATAL ERROR! Out of memory! Can not get set elements!\n");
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
    detail::fatal_out_of_memory_stderr(header,
                                       "FATAL ERROR! Out of memory! Can not get set elements!\n");
  }
  return k;
}

template <class T>
int setmanager<T>::get_first_element(T& out, setid s) {
  static const char* const header = "\n__setmanager::get_first_element(<> &, setid):\n\t";
  if (foreign(s, header, "Can not get frist element!")) return -1;
  if (universe_size < 0) {
    detail::report(
        header, "This function can't work with default universe! Use get_first_index instead!\n");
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
  if (foreign(c, header, "Set not added!")) return;
  if (foreign(s, header, "Set not added!")) return;
  const int w = int_pos(s.slot);
  const int mask = compute_mask(bit_pos(s.slot));
  col& record = cols[c.slot];
  grow_words(record.words, record.nwords, w + 1);
  record.words[w] |= mask;
}

template <class T>
void setmanager<T>::remove_setid_from_col(setid s, colid c) {
  static const char* const header = "\n__setmanager::remove_setid_from_col(setid, colid):\n\t";
  if (foreign(c, header, "Setid not removed!")) return;
  if (foreign(s, header, "Setid not removed!")) return;
  const int w = int_pos(s.slot);
  col& record = cols[c.slot];
  if (record.nwords <= w) return;
  record.words[w] &= ~compute_mask(bit_pos(s.slot));
}

template <class T>
int setmanager<T>::get_col_setids(setid*& out, colid c) {
  static const char* const header = "\n__setmanager::get_col_setids(setid *&, colid):\n\t";
  if (foreign(c, header, "Can not get setids!")) return -1;
  col& record = cols[c.slot];
  const std::size_t room = static_cast<std::size_t>(record.nwords) * INT_BITS;
  setid* result = new (std::nothrow) setid[room];
  if (result == nullptr)
    detail::fatal_out_of_memory_stderr(header, "FATAL ERROR! Out of memory! Can not get setids!\n");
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
