// Output for the floors: a 64 KiB buffer straight on a file descriptor,
// drained when full and on every flush, as the programs' own buffer is, so
// that a floor makes the same writes for the same lines.
#ifndef BENCH_FLOOR_OUTPUT_H
#define BENCH_FLOOR_OUTPUT_H

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

class floor_output {
 public:
  explicit floor_output(int descriptor) : fd(descriptor) {}
  // Created or emptied, as the programs open their files.
  explicit floor_output(const char* name)
      : fd(::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (fd < 0) {
      std::fprintf(stderr, "cannot create %s: %s\n", name, std::strerror(errno));
      std::exit(2);
    }
  }
  ~floor_output() {
    flush();
    if (fd > 2) ::close(fd);
  }
  floor_output(const floor_output&) = delete;
  floor_output& operator=(const floor_output&) = delete;

  void put(const char* s, std::size_t n) {
    if (n <= sizeof storage - used) {
      std::memcpy(storage + used, s, n);
      used += n;
      return;
    }
    flush();
    if (n < sizeof storage) {
      std::memcpy(storage, s, n);
      used = n;
      return;
    }
    write_all(s, n);
  }
  void put(const char* s) { put(s, std::strlen(s)); }
  void put(char c) {
    if (used == sizeof storage) flush();
    storage[used++] = c;
  }
  void put_int(long long v) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%lld", v);
    put(text, static_cast<std::size_t>(n));
  }
  // The default stream notation of a float: six significant digits.
  void put_float(float v) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    put(text, static_cast<std::size_t>(n));
  }
  // A flushed line break.
  void endl() {
    put('\n');
    flush();
  }
  void flush() {
    if (used == 0) return;
    write_all(storage, used);
    used = 0;
  }
  long long writes() const { return write_calls; }
  // Everything but the write calls themselves, to see what they cost.
  static bool dry_run;

 private:
  void write_all(const char* data, std::size_t size) {
    if (dry_run) {
      ++write_calls;
      return;
    }
    while (size > 0) {
      ++write_calls;
      const ssize_t written = ::write(fd, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        std::perror("write");
        std::exit(2);
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  int fd;
  std::size_t used = 0;
  long long write_calls = 0;
  char storage[1 << 16];
};

inline bool floor_output::dry_run = false;

#endif
