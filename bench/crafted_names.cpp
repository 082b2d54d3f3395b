// Writes a network whose names collide in an unkeyed hash table: names whose
// std::hash values, folded to 32 bits as the universe index once folded
// them, agree in their low BITS bits, found by brute force; then a ring over
// them and PAIRS repeated pairs, so that reading looks each name up again
// and again. With --plain the names are of the same shape but not chosen.
// The universe's hash is keyed per process now, so the chosen names spread
// out like the plain ones; README.md beside this file has the figures.
//
// Usage: crafted_names COUNT BITS PAIRS [--plain] > network.txt
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: crafted_names COUNT BITS PAIRS [--plain]\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  const int bits = std::atoi(argv[2]);
  const long pairs = std::atol(argv[3]);
  const bool plain = argc > 4 && std::strcmp(argv[4], "--plain") == 0;
  const std::uint32_t mask = (1u << bits) - 1;
  std::vector<std::string> names;
  const auto folded = [](const std::string& name) {
    const std::uint64_t h = std::hash<std::string>{}(name);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  };
  for (std::uint64_t k = 0; static_cast<long>(names.size()) < count; ++k) {
    std::string name = "n" + std::to_string(k);
    if (plain || (folded(name) & mask) == 0) names.push_back(std::move(name));
  }
  std::string out;
  for (long k = 0; k < count; ++k) out += names[k] + " " + names[(k + 1) % count] + "\n";
  for (long k = 0; k < pairs; ++k) out += names[k % count] + " " + names[(k + 1) % count] + "\n";
  out += "#\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
