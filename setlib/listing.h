// The listing operations of the set manager as vectors: the caller has no
// array to release, on any path out of a loop.
#ifndef SETLIB_LISTING_H
#define SETLIB_LISTING_H

#include <memory>
#include <vector>

#include "setlib/setmanager.h"

namespace setlib {

// The member indices of `s`, ascending; empty for a foreign set (after the
// manager's diagnostic).
template <class T>
std::vector<int> indices_of(setid s, setmanager<T>& manager) {
  int* raw = nullptr;
  const int count = manager.get_set_indices(raw, s);
  const std::unique_ptr<int[]> owned(raw);
  if (count <= 0) return {};
  return std::vector<int>(raw, raw + count);
}

// The sets of collection `c`, in ascending slot; empty for a foreign
// collection (after the manager's diagnostic).
template <class T>
std::vector<setid> setids_of(colid c, setmanager<T>& manager) {
  setid* raw = nullptr;
  const int count = manager.get_col_setids(raw, c);
  const std::unique_ptr<setid[]> owned(raw);
  if (count <= 0) return {};
  return std::vector<setid>(raw, raw + count);
}

}  // namespace setlib

#endif
