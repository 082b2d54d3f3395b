#include "network/spool_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const ssize_t n = ::copy_file_range(from, &offset, target.descriptor(), nullptr,
                                        static_cast<std::size_t>(size - offset), 0);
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
    target.write(chunk, got);
    target.write_out();
    if (target.write_error() != 0) return;
    offset += got;
  }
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
