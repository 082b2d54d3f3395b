// The paths that a task of a split search cut at the path limit, kept until
// the main thread writes their limit lines. A long ring or ladder cuts
// millions of them, each of a thousand points, so past a few megabytes they
// go to an unlinked temporary file and are read back in order.
#ifndef NETCYCLES_LIMIT_PATHS_H
#define NETCYCLES_LIMIT_PATHS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the temporary files go: the directory of TRACE ("" for the working
// directory), set before the search.
extern std::string LIMIT_SPILL_DIRECTORY;

// A temporary file that cannot be made or written, with its errno.
struct limit_spill_failure {
  int error;
};

class limit_paths {
 public:
  limit_paths() = default;
  limit_paths(const limit_paths&) = delete;
  limit_paths& operator=(const limit_paths&) = delete;
  limit_paths(limit_paths&& other) noexcept;
  limit_paths& operator=(limit_paths&& other) noexcept;
  ~limit_paths();

  // Adds words of the record: each path its size, then its points.
  // Throws limit_spill_failure.
  void add(const int* words, std::size_t count);
  void add_path(const std::vector<int>& points);
  // Every word added so far.
  std::uint64_t words() const { return spilled + held.size(); }

  // Calls visit(words, count) for the words in order, in pieces. Throws
  // limit_spill_failure.
  template <class Visit>
  void for_each_piece(Visit visit) const {
    std::vector<int> piece;
    for (std::uint64_t at = 0; at < spilled;) {
      read_back(at, piece);
      visit(piece.data(), piece.size());
      at += piece.size();
    }
    if (!held.empty()) visit(held.data(), held.size());
  }

  // Calls visit(points) for each path, in order, points ascending.
  template <class Visit>
  void for_each_path(Visit visit) const {
    std::vector<int> path;
    std::size_t wanted = 0;  // points still to come of the path begun, 0 before its size
    bool sized = false;
    for_each_piece([&](const int* words, std::size_t count) {
      for (std::size_t k = 0; k < count; ++k) {
        if (!sized) {
          wanted = static_cast<std::size_t>(words[k]);
          path.clear();
          sized = true;
        } else {
          path.push_back(words[k]);
          --wanted;
        }
        if (sized && wanted == 0) {
          visit(path);
          sized = false;
        }
      }
    });
  }

 private:
  static constexpr std::size_t kHeldWords = std::size_t{1} << 20;
  void spill();
  void read_back(std::uint64_t at, std::vector<int>& piece) const;

  std::vector<int> held;
  std::uint64_t spilled = 0;  // words in the file
  int fd = -1;
};

#endif
