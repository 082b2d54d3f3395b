// Writes a set as its member names in braces; every report writes sets so.
#ifndef NETWORK_SET_PRINTER_H
#define NETWORK_SET_PRINTER_H

#include <ostream>
#include <vector>

#include "setlib/setmanager.h"

// A line of a set holds this many names at most, the first line one less:
// the break comes before the 12th, 24th, ... name.
constexpr int NAMES_PER_LINE = 12;

// The set layout, the one home of its text: "{", the names separated by
// ", ", "}", and a line break and a tab before the 12th, 24th, ... name.
// `put(text)` appends text, `line_break()` ends a line with the flush that
// std::endl makes; `name_of(k)` gives the k-th name of `count`.
template <class NameOf, class Put, class LineBreak>
void lay_out_names(int count, NameOf name_of, Put put, LineBreak line_break) {
  put("{");
  for (int i = 0; i < count; ++i) {
    if ((i + 1) % NAMES_PER_LINE == 0) {
      line_break();
      put("\t");
    }
    put(name_of(i));
    if (i + 1 < count) put(", ");
  }
  put("}");
}

template <class NameOf>
void print_names(std::ostream& out, int count, NameOf name_of) {
  lay_out_names(
      count, name_of, [&](const auto& text) { out << text; }, [&] { out << std::endl; });
}

// Writes the named points of an ascending list of element indices.
template <class T, class Indices>
void print_index_list(std::ostream& out, const Indices& indices, int count,
                      setlib::setmanager<T>& manager) {
  print_names(out, count, [&](int k) -> const T& { return manager.element_at(indices[k]); });
}

// The names come straight from the universe, in ascending element index:
// the names that get_set_elements would copy out, in its order.
template <class T>
void print_set_elements(std::ostream& out, setlib::setid s, setlib::setmanager<T>& manager) {
  static std::vector<int> indices;
  indices.clear();
  manager.for_each_index(s, [](int i) { indices.push_back(i); });
  print_index_list(out, indices, static_cast<int>(indices.size()), manager);
}

// Writes the label of point i, {name}: what printing its `name` set gives.
template <class T>
void print_point(std::ostream& out, int i, setlib::setmanager<T>& manager) {
  out << "{" << manager.element_at(i) << "}";
}

#endif
