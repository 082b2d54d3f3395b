// Summaries of a set of points that the fast search keeps step by step.
#ifndef NETCYCLES_POINT_HASH_H
#define NETCYCLES_POINT_HASH_H

#include <cstdint>

// A 64-bit summary of a set of points, one bit per point modulo 64: a set
// with a bit that another lacks is not inside it.
inline std::uint64_t point_bit(int point) { return 1ull << (static_cast<unsigned>(point) & 63u); }

// Order-independent hash of a set of points: the sum of mix(point).
inline std::uint64_t mix_point(int point) {
  std::uint64_t x = static_cast<std::uint64_t>(point) + 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The hash of the set of points[0..size).
inline std::uint64_t hash_of_points(const int* points, int size) {
  std::uint64_t hash = 0;
  for (int k = 0; k < size; ++k) hash += mix_point(points[k]);
  return hash;
}

#endif
