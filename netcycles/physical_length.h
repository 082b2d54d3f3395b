// The physical length of a cycle: a length per link plus a length per point
// of each class, the class chosen by the number at the start of the name.
#ifndef NETCYCLES_PHYSICAL_LENGTH_H
#define NETCYCLES_PHYSICAL_LENGTH_H

#include <cstdint>
#include <string>
#include <vector>

#include "netcycles/parameters.h"
#include "network/streams.h"
#include "setlib/setmanager.h"

extern output_file lengths;

// The value of the leading decimal digits of a name, 0 without any; it
// stops growing at 2^63 - 1.
std::int64_t name_number(const std::string& name);

enum class point_class { a_point, b_point, bound_point };

// Classes by the current parameters; the bounds are exact, never wrapped.
point_class classify(std::int64_t number);

// Computed in single precision one step at a time in the stated order.
float physical_length(int links, int n_a, int n_b, int n_bound);

template <class T>
int calculate_length(int links, setlib::setid cycle, setlib::setmanager<T>& manager) {
  T* names = nullptr;
  const int count = manager.get_set_elements(names, cycle);
  trace << links << " links, ";
  int n_a = 0;
  int n_b = 0;
  int n_bound = 0;
  for (int k = 0; k < count; ++k) {
    const std::int64_t number = name_number(names[k]);
    trace << number << " ";
    switch (classify(number)) {
      case point_class::a_point:
        ++n_a;
        break;
      case point_class::b_point:
        ++n_b;
        break;
      case point_class::bound_point:
        ++n_bound;
        break;
    }
  }
  delete[] names;
  trace << std::endl;
  trace << "n_a = " << n_a << ", "
        << "n_b = " << n_b << ", "
        << "n_bound = " << n_bound << std::endl;
  trace << "physical length = ";
  const float length = physical_length(links, n_a, n_b, n_bound);
  lengths << length << std::endl;
  trace << length << std::endl;
  return 0;
}

#endif
