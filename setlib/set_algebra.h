// Whole-set operations of the set manager, word by word. Included by
// setmanager.h; not meant to be included on its own.
#ifndef SETLIB_SET_ALGEBRA_H
#define SETLIB_SET_ALGEBRA_H

#include "setlib/setmanager.h"

namespace setlib {

// Set operations that work on records looked up by slot, after foreign ids have been turned away.
// Two sets may use different numbers of words, and a word past a set's nwords counts as zero, so
// the loops split into a common stretch and a tail. The cardinality kept in a record must match
// its words, because the comparisons use it to answer early; operations that write words therefore
// also set the count.
template <class T>
void setmanager<T>::copy_set(setid a, setid b) {
  if (foreign(a, b, "\n__setmanager::copy_set(setid):\n\t", "Set not copied!")) return;
  if (a.slot == b.slot) {
    (void)sets[a.slot];  // a stale slot is still fatal
    return;
  }
  const int source_words = sets[b.slot].nwords;
  const int source_cardinality = sets[b.slot].cardinality;
  set& dest = sets[a.slot];
  dest.cardinality = source_cardinality;
  grow_words(dest.words, dest.nwords, source_words);
  const set& source = sets[b.slot];
  int* d = dest.words.raw();
  const int* from = source.words.raw();
  for (int i = 0; i < source_words; ++i) d[i] = from[i];
  // The destination keeps its longer length, so leftover words must be cleared: copying a one-word
  // set over a three-word one zeroes words 1 and 2, which would otherwise still hold old members.
  for (int i = source_words; i < dest.nwords; ++i) d[i] = 0;
}

template <class T>
setid setmanager<T>::create_set(setid b) {
  const setid r = create_set();
  copy_set(r, b);
  return r;
}

template <class T>
setid setmanager<T>::union_sets(setid a, setid b) {
  if (foreign(a, b, "\n__setmanager::union_sets(setid, setid):\n\t", "Union not performed!"))
    return setid{-1, -1};
  // Union is symmetric, so swapping the ids lets a name the shorter set. These lookups also catch
  // a stale id before create_set could hand its slot out again.
  if (sets[a.slot].nwords > sets[b.slot].nwords) std::swap(a, b);
  // create_set may grow the table and move every record, so records are
  // fetched again after it.
  const setid r = create_set();
  set& result = sets[r.slot];
  const set& small = sets[a.slot];
  const set& large = sets[b.slot];
  const int small_words = small.nwords;
  const int large_words = large.nwords;
  grow_words(result.words, result.nwords, large_words);
  int* out = result.words.raw();
  const int* x = small.words.raw();
  const int* y = large.words.raw();
  for (int i = 0; i < small_words; ++i) out[i] = x[i] | y[i];
  for (int i = small_words; i < large_words; ++i) out[i] = y[i];
  // Shared members rule out adding the two counts: {1, 2} with {2, 3} has 3 members, not 4.
  compute_cardinality(r);
  return r;
}

template <class T>
int setmanager<T>::is_subset(setid a, setid b) {
  if (foreign(a, b, "\n__setmanager::is_subset(setid, setid):\n\t", "Subset query not done!"))
    return -1;
  if (a.slot == b.slot) return 1;
  const set& x = sets[a.slot];
  const set& y = sets[b.slot];
  if (x.cardinality > y.cardinality) return 0;
  const int* xw = x.words.raw();
  const int* yw = y.words.raw();
  const int common = x.nwords < y.nwords ? x.nwords : y.nwords;
  // The test keeps the bits of x that y lacks: for x = 0110 and y = 0011, the xor is 0101 and the
  // result 0100, so member 2 is missing.
  for (int i = 0; i < common; ++i)
    if (((xw[i] ^ yw[i]) & xw[i]) != 0) return 0;
  // Past y's last word y has no members, so only zero words, such as those left by removals, are
  // allowed here.
  for (int i = common; i < x.nwords; ++i)
    if (xw[i] != 0) return 0;
  return 1;
}

template <class T>
int setmanager<T>::are_sets_equal(setid a, setid b) {
  if (foreign(a, b, "\n__setmanager::are_sets_equal(setid, setid):\n\t",
              "Equality query not done!"))
    return -1;
  if (a.slot == b.slot) return 1;
  const set* x = &sets[a.slot];
  const set* y = &sets[b.slot];
  if (x->cardinality != y->cardinality) return 0;
  if (x->nwords > y->nwords) std::swap(x, y);
  const int* xw = x->words.raw();
  const int* yw = y->words.raw();
  // The longer set's tail needs no check: with equal counts and matching common words, no members
  // are left over for it.
  for (int i = 0; i < x->nwords; ++i)
    if (xw[i] != yw[i]) return 0;
  return 1;
}

template <class T>
int setmanager<T>::do_sets_intersect(setid a, setid b) {
  if (foreign(a, b, "\n__setmanager::do_sets_intersect(setid, setid):\n\t",
              "Intersect query not done!"))
    return -1;
  const set* x = &sets[a.slot];
  const set* y = &sets[b.slot];
  if (x->nwords > y->nwords) std::swap(x, y);
  const int* xw = x->words.raw();
  const int* yw = y->words.raw();
  // An empty set compared with itself gives 0, so equal slots get no shortcut.
  for (int i = 0; i < x->nwords; ++i)
    if ((xw[i] & yw[i]) != 0) return 1;
  return 0;
}

template <class T>
int setmanager<T>::get_set_cardinality(setid s) {
  if (foreign(s, "\n__setmanager::get_set_cardinality(setid):\n\t", "Cardinality not returned!"))
    return -1;
  return sets[s.slot].cardinality;
}

template <class T>
int setmanager<T>::compute_cardinality(setid s) {
  if (foreign(s, "\n__setmanager::compute_cardinality(setid):\n\t", "Can not compute cardinality!"))
    return -1;
  set& record = sets[s.slot];
  const int* words = record.words.raw();
  int total = 0;
  for (int i = 0; i < record.nwords; ++i) total += detail::count_bits(words[i]);
  record.cardinality = total;
  return total;
}

template <class T>
void setmanager<T>::make_set_empty(setid s) {
  if (foreign(s, "\n__setmanager::make_set_empty(setid):\n\t", "Set not made empty!")) return;
  set& record = sets[s.slot];
  record.cardinality = 0;
  int* words = record.words.raw();
  // The words stay in use as zeros, whereas release_storage gives them up.
  for (int i = 0; i < record.nwords; ++i) words[i] = 0;
}

}  // namespace setlib

#endif
