// Writes a set as its member names in braces; every report writes sets so.
#ifndef NETWORK_SET_PRINTER_H
#define NETWORK_SET_PRINTER_H

#include <ostream>
#include <vector>

#include "network/paths.h"
#include "setlib/setmanager.h"

// Writes names in the set layout: ", " between names, and a flushed line
// break and a tab before the 12th, 24th, ... name. `name_of(k)` gives the
// k-th name of `count`.
template <class NameOf>
void print_names(std::ostream& out, int count, NameOf name_of) {
  out << "{";
  for (int i = 0; i < count; ++i) {
    if ((i + 1) % 12 == 0) out << std::endl << "\t";
    out << name_of(i);
    if (i + 1 < count) out << ", ";
  }
  out << "}";
}

// Writes the named points of an ascending list of element indices.
template <class T, class Indices>
void print_index_list(std::ostream& out, const Indices& indices, int count,
                      setlib::setmanager<T>& manager) {
  print_names(out, count, [&](int k) -> const T& { return manager.element_at(indices[k]); });
}

template <class T>
void print_set_elements(std::ostream& out, setlib::setid s, setlib::setmanager<T>& manager) {
  if (LITERAL_PATHS) {
    T* names = nullptr;
    const int k = manager.get_set_elements(names, s);
    print_names(out, k, [&](int i) -> const T& { return names[i]; });
    delete[] names;
    return;
  }
  // The same names, without copying them out of the universe.
  static std::vector<int> indices;
  indices.clear();
  manager.for_each_index(s, [](int i) { indices.push_back(i); });
  print_index_list(out, indices, static_cast<int>(indices.size()), manager);
}

// Writes the label of point i, {name}: what printing its `name` set gives.
template <class T>
void print_point(std::ostream& out, int i, setlib::setid name, setlib::setmanager<T>& manager) {
  if (LITERAL_PATHS) {
    print_set_elements(out, name, manager);
    return;
  }
  out << "{" << manager.element_at(i) << "}";
}

#endif
