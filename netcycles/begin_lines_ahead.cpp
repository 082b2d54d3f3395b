#include "netcycles/begin_lines_ahead.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

begin_lines_ahead BEGIN_LINES_AHEAD;

bool begin_lines_ahead::begins_at_end_of_regular_file(output_file& trace) {
  trace.flush();
  trace.write_out();
  struct stat info {};
  if (trace.write_error() != 0 || ::fstat(trace.descriptor(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  first_line = ::lseek(trace.descriptor(), 0, SEEK_CUR);
  if (first_line < 0 || first_line != info.st_size) return false;
  // TRACE is open for writing only; a cut reads it through a descriptor
  // of its own, taken now so that a cut needs nothing new.
  const std::string path = "/proc/self/fd/" + std::to_string(trace.descriptor());
  reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat opened {};
  if (reader >= 0 && ::fstat(reader, &opened) == 0 && opened.st_dev == info.st_dev &&
      opened.st_ino == info.st_ino)
    return true;
  if (reader >= 0) ::close(reader);
  reader = -1;
  return false;
}

void begin_lines_ahead::cut_to_due(output_file& trace) {
  if (!on || due >= line_end.size()) return;
  trace.flush();
  trace.write_out();
  if (trace.write_error() != 0) return;
  const int fd = trace.descriptor();
  const off_t keep = due == 0 ? first_line : line_end[due - 1];
  const off_t gap = line_end.back() - keep;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < line_end.back()) {
    trace.fail_with(EIO);
    return;
  }
  // Not on the stack, nor taken from the heap: this also runs when memory
  // has run out. A chunk is read whole before it is written, lower in the
  // file, so the move may overlap itself. No signal may cut it short.
  static char chunk[1 << 20];
  sigset_t all;
  sigset_t before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  int error = 0;
  for (off_t from = line_end.back(); error == 0 && from < end;) {
    const ssize_t got = ::pread(reader, chunk, sizeof chunk, from);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got < 0 ? errno : EIO;
      break;
    }
    for (ssize_t put = 0; put < got;) {
      const ssize_t n =
          ::pwrite(fd, chunk + put, static_cast<std::size_t>(got - put), from - gap + put);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errno : EIO;
        break;
      }
      put += n;
    }
    from += got;
  }
  if (error == 0 && ::ftruncate(fd, end - gap) != 0) error = errno;
  if (error == 0 && ::lseek(fd, 0, SEEK_END) < 0) error = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (error != 0) trace.fail_with(error);
  // Said once: a second stop finds the file as it should be.
  line_end.resize(due);
}
