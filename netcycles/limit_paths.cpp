/*
 * Words gather in memory, and once kHeldWords of them are held the whole buffer goes to the end of
 * one temporary file. The record is therefore the file's words followed by those still held, and
 * reading must keep that order. Each object owns its descriptor; closing it also frees the file,
 * which has no name left.
 */
#include "netcycles/limit_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

std::string LIMIT_SPILL_DIRECTORY;

limit_paths::limit_paths(limit_paths&& other) noexcept
    : held(std::move(other.held)), spilled(other.spilled), fd(other.fd) {
  // Without this reset both objects would close the same descriptor.
  other.spilled = 0;
  other.fd = -1;
}

limit_paths& limit_paths::operator=(limit_paths&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    held = std::move(other.held);
    spilled = other.spilled;
    fd = other.fd;
    other.spilled = 0;
    other.fd = -1;
  }
  return *this;
}

limit_paths::~limit_paths() {
  if (fd >= 0) ::close(fd);
}

void limit_paths::add(const int* words, std::size_t count) {
  held.insert(held.end(), words, words + count);
  if (held.size() >= kHeldWords) spill();
}

void limit_paths::add_path(const std::vector<int>& points) {
  // Points 4, 7, 9 are stored as 3, 4, 7, 9; a path may straddle two pieces.
  held.push_back(static_cast<int>(points.size()));
  add(points.data(), points.size());
}

void limit_paths::spill() {
  if (fd < 0) {
    const std::string dir = LIMIT_SPILL_DIRECTORY.empty() ? "." : LIMIT_SPILL_DIRECTORY;
    fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Without O_TMPFILE (some file systems): a named file, unlinked at once.
      std::string path = dir + "/.limit-paths-XXXXXX";
      fd = ::mkostemp(&path[0], O_CLOEXEC);
      if (fd >= 0) ::unlink(path.c_str());
    }
    if (fd < 0) throw limit_spill_failure{errno};
  }
  const char* bytes = reinterpret_cast<const char*>(held.data());
  std::size_t left = held.size() * sizeof(int);
  while (left > 0) {
    const ssize_t written = ::write(fd, bytes, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw limit_spill_failure{written < 0 ? errno : ENOSPC};
    bytes += written;
    left -= static_cast<std::size_t>(written);
  }
  // Counted only after the full write, since readers take `spilled` as the file's length.
  spilled += held.size();
  held.clear();
}

void limit_paths::read_back(std::uint64_t at, std::vector<int>& piece) const {
  // Needs at < spilled, or the unsigned difference wraps; the last piece may be shorter.
  piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kHeldWords, spilled - at)));
  char* bytes = reinterpret_cast<char*>(piece.data());
  std::size_t left = piece.size() * sizeof(int);
  off_t offset = static_cast<off_t>(at * sizeof(int));
  while (left > 0) {
    // pread leaves the file position alone, so a later spill still appends.
    const ssize_t got = ::pread(fd, bytes, left, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw limit_spill_failure{got < 0 ? errno : EIO};
    bytes += got;
    left -= static_cast<std::size_t>(got);
    offset += got;
  }
}
