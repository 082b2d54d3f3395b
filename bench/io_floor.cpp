// The I/O floor of a whole run: reads the network's tokens from standard
// input into strings, as the programs do, and then makes exactly the writes
// that a recorded run of the program made: the same files created in the
// same order, the same bytes, the same sizes per write in the same order.
// Whatever a program costs beyond this is its own work.
//
// Usage: io_floor PLAN_DIR < network.txt
// PLAN_DIR (made by bench/reading.py from a traced run) holds:
//   files    one line per file the run created, in order: "FD NAME"
//   writes   the run's writes in order, as pairs of 32-bit ints (fd, size)
//   out.FD   the bytes the run wrote to FD, for FD 1 and every file
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "io_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

struct mapped {
  const char* data = nullptr;
  std::size_t size = 0;
};

mapped map_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(path);
  struct stat info;
  if (::fstat(fd, &info) != 0) fail(path);
  mapped m;
  m.size = static_cast<std::size_t>(info.st_size);
  if (m.size > 0) {
    void* p = ::mmap(nullptr, m.size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) fail(path);
    m.data = static_cast<const char*>(p);
  }
  ::close(fd);
  return m;
}

bool blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Tokens two at a time up to the pair whose first token begins with "#",
// each one into a string; returns the number of token bytes.
std::size_t read_tokens() {
  static char storage[1 << 16];
  std::size_t pos = 0;
  std::size_t end = 0;
  auto get = [&]() -> int {
    if (pos == end) {
      ssize_t got;
      do got = ::read(0, storage, sizeof storage);
      while (got < 0 && errno == EINTR);
      if (got < 0) fail("standard input");
      if (got == 0) return -1;
      pos = 0;
      end = static_cast<std::size_t>(got);
    }
    return static_cast<unsigned char>(storage[pos++]);
  };
  std::string token;
  std::size_t count = 0;
  std::size_t bytes = 0;
  for (;;) {
    int c = get();
    while (c >= 0 && blank(c)) c = get();
    if (c < 0) break;
    token.clear();
    while (c >= 0 && !blank(c)) {
      token.push_back(static_cast<char>(c));
      c = get();
    }
    ++count;
    if (count % 2 == 1 && token[0] == '#') {
      // The second token of the terminating pair is still consumed.
      c = get();
      while (c >= 0 && blank(c)) c = get();
      while (c >= 0 && !blank(c)) c = get();
      break;
    }
    bytes += token.size();
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: io_floor PLAN_DIR < network.txt\n");
    return 2;
  }
  const std::string plan = argv[1];

  // Descriptor numbers of the recorded run, mapped to this run's.
  std::vector<int> fd_of(64, -1);
  std::vector<mapped> content(64);
  std::vector<std::size_t> offset(64, 0);
  fd_of[1] = 1;
  content[1] = map_file(plan + "/out.1");
  FILE* files = std::fopen((plan + "/files").c_str(), "r");
  if (files == nullptr) fail(plan + "/files");
  int recorded;
  char name[256];
  while (std::fscanf(files, "%d %255s", &recorded, name) == 2) {
    if (recorded < 0 || recorded >= 64) {
      std::fprintf(stderr, "io_floor: descriptor %d out of range\n", recorded);
      return 2;
    }
    fd_of[recorded] = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_of[recorded] < 0) fail(name);
    content[recorded] = map_file(plan + "/out." + std::to_string(recorded));
  }
  std::fclose(files);
  const mapped writes = map_file(plan + "/writes");

  volatile std::size_t bytes = read_tokens();
  (void)bytes;

  const std::size_t pairs = writes.size / (2 * sizeof(std::int32_t));
  for (std::size_t k = 0; k < pairs; ++k) {
    std::int32_t entry[2];
    std::memcpy(entry, writes.data + k * sizeof entry, sizeof entry);
    const int fd = entry[0];
    std::size_t size = static_cast<std::size_t>(entry[1]);
    if (fd < 0 || fd >= 64 || fd_of[fd] < 0 || offset[fd] + size > content[fd].size) {
      std::fprintf(stderr, "io_floor: write %zu does not match the recorded outputs\n", k);
      return 2;
    }
    const char* data = content[fd].data + offset[fd];
    offset[fd] += size;
    while (size > 0) {
      const ssize_t written = ::write(fd_of[fd], data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        fail("write");
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }
  for (std::size_t fd = 3; fd < fd_of.size(); ++fd)
    if (fd_of[fd] >= 0) ::close(fd_of[fd]);
  return 0;
}
