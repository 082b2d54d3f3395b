// Records a program's writes for io_floor without stopping it at every
// system call. Preloaded (LD_PRELOAD) with WRITE_RECORD=FILE, it notes the
// descriptor and size of every write and every file created, and at exit
// writes them to FILE, one line each, in the form a system call trace
// gives them:
//   openat(AT_FDCWD, "TRACE", O_CREAT) = 3
//   write(1, ..., 41) = 41
//   copy_file_range(..., 3, NULL, 8192, 0) = 8192   (bytes copied in by the kernel)
// With WRITE_RECORD_NO_COPY set as well, copy_file_range fails with ENOSYS,
// as on a file system without it, so that the program copies by hand.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct event {
  int fd;
  long size;  // -1: the file `name` was created on fd
  std::string name;
  bool copied = false;  // bytes the kernel copied in from another file
};

std::vector<event>* events;  // made at first use, never destroyed
bool stopped = false;

void note(int fd, long size, const char* name, bool copied = false) {
  if (stopped) return;
  if (!events) events = new std::vector<event>;
  events->push_back(event{fd, size, name ? name : "", copied});
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t mode_of(int flags, va_list ap) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

int opened(int fd, int flags, const char* path) {
  if (fd >= 0 && (flags & O_CREAT)) note(fd, -1, path);
  return fd;
}

// Runs after the program's own exit handlers, which flush its last output.
__attribute__((destructor)) void write_record() {
  const char* path = std::getenv("WRITE_RECORD");
  stopped = true;
  if (!path || !events) return;
  std::FILE* out = std::fopen(path, "w");
  if (!out) return;
  for (const event& e : *events) {
    if (e.size < 0)
      std::fprintf(out, "openat(AT_FDCWD, \"%s\", O_CREAT) = %d\n", e.name.c_str(), e.fd);
    else if (e.copied)
      std::fprintf(out, "copy_file_range(..., %d, NULL, %ld, 0) = %ld\n", e.fd, e.size, e.size);
    else
      std::fprintf(out, "write(%d, ..., %ld) = %ld\n", e.fd, e.size, e.size);
  }
  std::fclose(out);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
  static const auto call = real<ssize_t (*)(int, const void*, size_t)>("write");
  const ssize_t done = call(fd, buf, n);
  if (done > 0) note(fd, static_cast<long>(done), nullptr);
  return done;
}

ssize_t copy_file_range(int in, off64_t* in_at, int out, off64_t* out_at, size_t n,
                        unsigned flags) {
  static const auto call =
      real<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned)>("copy_file_range");
  // As on a file system without it: the program must copy by hand.
  if (std::getenv("WRITE_RECORD_NO_COPY") != nullptr) {
    errno = ENOSYS;
    return -1;
  }
  const ssize_t done = call(in, in_at, out, out_at, n, flags);
  if (done > 0) note(out, static_cast<long>(done), nullptr, true);
  return done;
}

int open(const char* path, int flags, ...) {
  static const auto call = real<int (*)(const char*, int, ...)>("open");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  return opened(call(path, flags, mode), flags, path);
}

int open64(const char* path, int flags, ...) {
  static const auto call = real<int (*)(const char*, int, ...)>("open64");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  return opened(call(path, flags, mode), flags, path);
}

int openat(int dir, const char* path, int flags, ...) {
  static const auto call = real<int (*)(int, const char*, int, ...)>("openat");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  return opened(call(dir, path, flags, mode), flags, path);
}

int openat64(int dir, const char* path, int flags, ...) {
  static const auto call = real<int (*)(int, const char*, int, ...)>("openat64");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  return opened(call(dir, path, flags, mode), flags, path);
}

}  // extern "C"
