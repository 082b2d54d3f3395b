// FNV-1a over 64 bits: the checksum of a part file and the fingerprint of
// a network. Words go in little-endian, so that every machine sums alike.
#ifndef NETCYCLES_FNV_SUM_H
#define NETCYCLES_FNV_SUM_H

#include <cstddef>
#include <cstdint>

class fnv_sum {
 public:
  void add_bytes(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      sum ^= bytes[k];
      sum *= 1099511628211ull;
    }
  }
  void add_word(std::uint32_t word) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
        static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    add_bytes(bytes, sizeof bytes);
  }
  std::uint64_t value() const { return sum; }

 private:
  std::uint64_t sum = 14695981039346656037ull;
};

#endif
