// Hash index beside a named universe, so that looking an element up by
// value is O(1) on average. Elements of a named universe are all different,
// so the index gives the same answer as a scan from index 0 upward.
#ifndef SETLIB_UNIVERSE_INDEX_H
#define SETLIB_UNIVERSE_INDEX_H

#include <functional>
#include <type_traits>
#include <unordered_map>

namespace setlib {

template <class T, bool Hashable = std::is_default_constructible<std::hash<T>>::value>
class universe_index {
 public:
  static constexpr bool available = false;
  int find(const T&) const { return -1; }
  void insert(const T&, int) {}
  void clear() {}
};

template <class T>
class universe_index<T, true> {
 public:
  static constexpr bool available = true;
  int find(const T& element) const {
    auto it = positions.find(element);
    return it == positions.end() ? -1 : it->second;
  }
  void insert(const T& element, int position) { positions.emplace(element, position); }
  void clear() { positions.clear(); }

 private:
  std::unordered_map<T, int> positions;
};

}  // namespace setlib

#endif
