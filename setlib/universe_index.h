// Hash index beside a named universe, so that looking an element up by
// value is O(1) on average. Elements of a named universe are all different,
// so the index gives the same answer as a scan from index 0 upward.
#ifndef SETLIB_UNIVERSE_INDEX_H
#define SETLIB_UNIVERSE_INDEX_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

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
};

// Open addressing over element positions: the elements themselves stay in
// the universe, which `find` reads through `element_at(position)`.
template <class T>
class universe_index<T, true> {
 public:
  static constexpr bool available = true;

  template <class ElementAt>
  int find(const T& element, ElementAt element_at) const {
    if (count == 0) return -1;
    const std::uint32_t hash = hash_of(element);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const entry& e = table[i];
      if (e.position < 0) return -1;
      if (e.hash == hash && element_at(e.position) == element) return e.position;
    }
  }

  // The element must not be in the index yet.
  void insert(const T& element, int position) {
    if (2 * (count + 1) > table.size()) grow();
    place(entry{hash_of(element), position});
    ++count;
  }

  void clear() {
    table.clear();
    mask = 0;
    count = 0;
  }

 private:
  struct entry {
    std::uint32_t hash;
    int position;  // -1: empty
  };

  static std::uint32_t hash_of(const T& element) {
    const std::uint64_t h = std::hash<T>{}(element);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

  void place(entry e) {
    std::size_t i = e.hash & mask;
    while (table[i].position >= 0) i = (i + 1) & mask;
    table[i] = e;
  }

  void grow() {
    std::vector<entry> old(table.size() < 16 ? 32 : 2 * table.size(), entry{0, -1});
    old.swap(table);
    mask = table.size() - 1;
    for (const entry& e : old)
      if (e.position >= 0) place(e);
  }

  std::vector<entry> table;
  std::size_t mask = 0;
  std::size_t count = 0;
};

}  // namespace setlib

#endif
