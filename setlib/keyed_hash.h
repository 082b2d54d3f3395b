// A hash that an input cannot aim at: SipHash-1-3 under a key drawn once per
// process. Names that collide under one key spread out under another, and
// the key shows in no output (nothing that is written depends on where an
// element sits in a hash table).
#ifndef SETLIB_KEYED_HASH_H
#define SETLIB_KEYED_HASH_H

#include <sys/random.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

namespace setlib {

struct hash_key {
  std::uint64_t k0;
  std::uint64_t k1;
};

namespace detail {

inline std::uint64_t rotate_left(std::uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

struct sip_state {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = rotate_left(v1, 13);
    v1 ^= v0;
    v0 = rotate_left(v0, 32);
    v2 += v3;
    v3 = rotate_left(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotate_left(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotate_left(v1, 17);
    v1 ^= v2;
    v2 = rotate_left(v2, 32);
  }
};

inline std::uint64_t load_little_endian(const unsigned char* p, std::size_t n) {
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < n; ++k) word |= static_cast<std::uint64_t>(p[k]) << (8 * k);
  return word;
}

inline std::uint64_t splitmix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// From the system's random source; where that fails, from the clock and
// the process id, which a file cannot know in advance either.
inline hash_key draw_hash_key() {
  hash_key key{0, 0};
  unsigned char bytes[16];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bytes)) {
    key.k0 = load_little_endian(bytes, 8);
    key.k1 = load_little_endian(bytes + 8, 8);
    return key;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::uint64_t seed = static_cast<std::uint64_t>(now.tv_sec) * 1000000007ull ^
                             static_cast<std::uint64_t>(now.tv_nsec) ^
                             static_cast<std::uint64_t>(getpid()) << 40;
  key.k0 = splitmix(seed);
  key.k1 = splitmix(key.k0 ^ reinterpret_cast<std::uintptr_t>(&now));
  return key;
}

}  // namespace detail

// SipHash with C compression and D finalization rounds.
template <int C, int D>
std::uint64_t siphash(const void* data, std::size_t size, const hash_key& key) {
  detail::sip_state s{0x736f6d6570736575ull ^ key.k0, 0x646f72616e646f6dull ^ key.k1,
                      0x6c7967656e657261ull ^ key.k0, 0x7465646279746573ull ^ key.k1};
  const unsigned char* p = static_cast<const unsigned char*>(data);
  const std::size_t whole = size - size % 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    const std::uint64_t m = detail::load_little_endian(p + at, 8);
    s.v3 ^= m;
    for (int r = 0; r < C; ++r) s.round();
    s.v0 ^= m;
  }
  const std::uint64_t last =
      static_cast<std::uint64_t>(size) << 56 | detail::load_little_endian(p + whole, size % 8);
  s.v3 ^= last;
  for (int r = 0; r < C; ++r) s.round();
  s.v0 ^= last;
  s.v2 ^= 0xff;
  for (int r = 0; r < D; ++r) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// This process's key, drawn on first use.
inline const hash_key& process_hash_key() {
  static const hash_key key = detail::draw_hash_key();
  return key;
}

// The keyed hash of an element: of its bytes for a string, of its
// std::hash value otherwise.
template <class T>
std::uint64_t keyed_hash(const T& element, const hash_key& key) {
  if constexpr (std::is_same<T, std::string>::value) {
    return siphash<1, 3>(element.data(), element.size(), key);
  } else {
    const std::uint64_t plain = std::hash<T>{}(element);
    return siphash<1, 3>(&plain, sizeof plain, key);
  }
}

}  // namespace setlib

#endif
