// Writes a set as its member names in braces; every report writes sets so.
#ifndef NETWORK_SET_PRINTER_H
#define NETWORK_SET_PRINTER_H

#include <ostream>

#include "setlib/setmanager.h"

template <class T>
void print_set_elements(std::ostream& out, setlib::setid s, setlib::setmanager<T>& manager) {
  T* names = nullptr;
  const int k = manager.get_set_elements(names, s);
  out << "{";
  for (int i = 0; i < k; ++i) {
    // The 12th, 24th, ... name starts a new line, indented by a tab.
    if ((i + 1) % 12 == 0) out << std::endl << "\t";
    out << names[i];
    if (i + 1 < k) out << ", ";
  }
  out << "}";
  delete[] names;
}

#endif
