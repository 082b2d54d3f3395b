#include "network/spool_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "network/streams.h"

spool_file::spool_file() : std::ostream(nullptr) { rdbuf(&buffer); }

void spool_file::create(const std::string& directory, const std::string& for_file) {
  name = "the spool file for " + for_file;
  const std::string dir = directory.empty() ? "." : directory;
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Without O_TMPFILE (some file systems): a named file, unlinked at once.
    std::string path = dir + "/.spool-XXXXXX";
    fd = ::mkostemp(&path[0], O_CLOEXEC);
    if (fd >= 0) ::unlink(path.c_str());
  }
  if (fd < 0) {
    std::cerr << PROGRAM_NAME << ": cannot create " << name << " in " << dir << ": "
              << std::strerror(errno) << "\n";
    std::exit(1);
  }
  buffer.attach(fd, true);
  clear();
}

namespace {

// Copies from `offset` on in the kernel, at most a gibibyte, up to the end
// of a line: a copy that ended inside a line would leave half of it in the
// target if the process were killed then. A signal can cut a copy short
// (the output timer's among them), so none is taken while it runs.
ssize_t copy_lines(int from, off_t& offset, off_t size, int to) {
  constexpr off_t kMostAtOnce = off_t{1} << 30;
  off_t end = size;
  if (size - offset > kMostAtOnce) {
    // The last line end before the gibibyte, looked for backwards.
    static char window[1 << 16];
    off_t at = offset + kMostAtOnce;
    off_t found = -1;
    while (found < 0 && at > offset) {
      const off_t from_at = std::max(offset, at - static_cast<off_t>(sizeof window));
      const ssize_t got = ::pread(from, window, static_cast<std::size_t>(at - from_at), from_at);
      if (got <= 0) break;
      for (ssize_t k = got; k > 0 && found < 0; --k)
        if (window[k - 1] == '\n') found = from_at + k;
      at = from_at;
    }
    if (found > offset) end = found;
  }
  sigset_t all;
  sigset_t before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  const ssize_t n =
      ::copy_file_range(from, &offset, to, nullptr, static_cast<std::size_t>(end - offset), 0);
  const int error = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return n;
}

}  // namespace

void spool_file::append_to(output_file& target) {
  // Both must be in their files before the kernel copies one onto the other.
  flush();
  buffer.write_everything();
  target.flush();
  target.write_out();
  const int from = buffer.descriptor();
  off_t size = ::lseek(from, 0, SEEK_END);
  if (size <= 0) return;
  off_t offset = 0;
  int error = 0;
  bool copied = false;
  while (offset < size) {
    const ssize_t n = copy_lines(from, offset, size, target.descriptor());
    if (n > 0) {
      copied = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Another file system, a device or a kernel without it: copy by hand,
    // from where the kernel stopped.
    if (n < 0 && !copied &&
        (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
         errno == EBADF))
      break;
    error = n < 0 ? errno : EIO;
    break;
  }
  // Not on the stack: this also runs when memory has run out, when the
  // stack may not grow by as much.
  static char chunk[1 << 16];
  while (error == 0 && offset < size) {
    const ssize_t got = ::pread(from, chunk, sizeof chunk, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got < 0 ? errno : EIO;
      break;
    }
    // The target writes the lines out whole as it fills; the spool ends
    // with a whole line.
    target.write(chunk, got);
    if (target.write_error() != 0) return;
    offset += got;
  }
  target.flush();
  target.write_out();
  if (error != 0) target.fail_with(error);
  if (::ftruncate(from, 0) == 0) ::lseek(from, 0, SEEK_SET);
}

bool spool_file::check() {
  flush();
  buffer.write_everything();
  if (buffer.write_error() == 0 && good()) return true;
  std::cerr << PROGRAM_NAME << ": cannot write " << name << ": "
            << std::strerror(buffer.write_error() != 0 ? buffer.write_error() : EIO) << "\n";
  return false;
}
