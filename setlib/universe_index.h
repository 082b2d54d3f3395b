// Hash index beside a named universe, so that looking an element up by
// value is O(1) on average. Elements of a named universe are all different,
// so the index gives the same answer as a scan from index 0 upward. The
// hash is keyed per process (keyed_hash.h): a file of names cannot be made
// to collide.
#ifndef SETLIB_UNIVERSE_INDEX_H
#define SETLIB_UNIVERSE_INDEX_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "setlib/keyed_hash.h"
#include "setlib/open_table.h"

namespace setlib {

template <class T, bool Hashable = std::is_default_constructible<std::hash<T>>::value>
class universe_index {
 public:
  static constexpr bool available = false;
  template <class ElementAt>
  int find(const T&, ElementAt) const {
    return -1;
  }
  void insert(const T&, int) {}
  void clear() {}
  void use_key(const hash_key&) {}
};

// Entries of element positions: the elements themselves stay in the
// universe, which `find` reads through `element_at(position)`.
template <class T>
class universe_index<T, true> {
 public:
  static constexpr bool available = true;

  template <class ElementAt>
  int find(const T& element, ElementAt element_at) const {
    const std::uint32_t hash = hash_of(element);
    int found = -1;
    entries.any_from(hash, [&](const entry& e) {
      if (e.hash != hash || !(element_at(e.position) == element)) return false;
      found = e.position;
      return true;
    });
    return found;
  }

  // The element must not be in the index yet.
  void insert(const T& element, int position) { entries.insert(entry{hash_of(element), position}); }

  void clear() { entries.clear(); }

  // Hashes under another key from now on; the index must be empty. For tests.
  void use_key(const hash_key& other) { key = other; }

  // The hash that places an element, for tests.
  std::uint32_t hash_of(const T& element) const {
    const std::uint64_t h = keyed_hash(element, key);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

 private:
  struct entry {
    std::uint32_t hash;
    int position;  // -1: none
  };
  struct entry_traits {
    static entry none() { return entry{0, -1}; }
    static bool is_none(const entry& e) { return e.position < 0; }
    static std::size_t home(const entry& e) { return e.hash; }
  };

  hash_key key = process_hash_key();
  open_table<entry, entry_traits> entries;
};

}  // namespace setlib

#endif
