/*
 * Turns a point's name into a number, the number into a class, and the counts per class into a
 * length.
 */
#include "netcycles/physical_length.h"

#include <cstdint>

std::int64_t name_number(const std::string& name) {
  const std::int64_t limit = INT64_MAX;
  std::int64_t value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // Tested before multiplying, since signed overflow is undefined: 922337203685477580 followed
    // by 7 is still exact, followed by 8 it becomes the limit.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  return value;
}

point_class classify(std::int64_t number) {
  // 128 bits: (v_a + v_b) * N can reach 2^63.
  const __int128 a = static_cast<__int128>(N) * v_a;
  const __int128 b = (static_cast<__int128>(v_a) + v_b) * N;
  if (number <= a) return point_class::a_point;
  if (number <= b) return point_class::b_point;
  return point_class::bound_point;
}

float physical_length(int links, int n_a, int n_b, int n_bound) {
  // The product is formed in 64 bits, then rounded.
  float t = static_cast<float>(static_cast<std::int64_t>(l_linker) * links);
  t = t + static_cast<float>(n_a) * l_a;
  t = t + static_cast<float>(n_b) * l_b;
  return static_cast<float>(static_cast<std::int64_t>(l_bound) * n_bound) + t;
}
