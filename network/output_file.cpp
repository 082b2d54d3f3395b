#include "network/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "network/output_buffering.h"
#include "network/streams.h"

namespace {

// Large enough that a write of it costs little beside copying the bytes.
const std::size_t kBlockSize = 1 << 16;

// Creates or empties the file. On ext4 a regular file emptied by
// truncation is written back in full when its descriptor closes (a guard
// for programs that replace files that way); run again in the same
// directory, that cost more than writing hundreds of megabytes of TRACE.
// So a second open of the file, once it is empty, takes over the
// descriptor, and the first one's close spends that write-back on nothing.
// Should the path name another file by then, the first open stays.
int open_emptied(const char* path) {
  const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  struct stat emptied;
  if (descriptor < 0 || ::fstat(descriptor, &emptied) != 0 || !S_ISREG(emptied.st_mode))
    return descriptor;
  const int again = ::open(path, O_WRONLY | O_CLOEXEC);
  if (again < 0) return descriptor;
  struct stat reopened;
  if (::fstat(again, &reopened) == 0 && reopened.st_dev == emptied.st_dev &&
      reopened.st_ino == emptied.st_ino)
    ::dup3(again, descriptor, O_CLOEXEC);
  ::close(again);
  return descriptor;
}

}  // namespace

fd_output_buffer* fd_output_buffer::newest = nullptr;

fd_output_buffer::fd_output_buffer() : storage(kBlockSize) {
  setp(storage.data(), storage.data() + storage.size());
  older = newest;
  if (older != nullptr) older->newer = this;
  newest = this;
}

fd_output_buffer::~fd_output_buffer() {
  write_everything();
  if (owns_fd && fd >= 0) ::close(fd);
  if (older != nullptr) older->newer = newer;
  if (newer != nullptr)
    newer->older = older;
  else
    newest = older;
}

void fd_output_buffer::attach(int descriptor, bool owned) {
  fd = descriptor;
  owns_fd = owned;
  terminal = ::isatty(descriptor) == 1;
}

bool fd_output_buffer::by_lines() const {
  return terminal || OUTPUT_BUFFERING == output_buffering::lines;
}

bool fd_output_buffer::write_all(const char* data, std::size_t size) {
  if (first_error != 0) return false;
  if (fd < 0) {
    first_error = EBADF;
    return false;
  }
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      first_error = errno;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes the first `size` bytes held and keeps the rest at the front. After
// a failed write nothing more can be written, so nothing is kept.
bool fd_output_buffer::write_front(std::size_t size) {
  const std::size_t kept = held() - size;
  const bool written = size == 0 || write_all(pbase(), size);
  char* start = storage.data();
  if (written && kept > 0) std::memmove(start, start + size, kept);
  setp(start, start + storage.size());
  if (written) pbump(static_cast<int>(kept));
  return written;
}

bool fd_output_buffer::write_complete_lines() {
  const void* last_break = ::memrchr(pbase(), '\n', held());
  if (last_break == nullptr) return first_error == 0;
  return write_front(static_cast<std::size_t>(static_cast<const char*>(last_break) + 1 - pbase()));
}

bool fd_output_buffer::write_everything() { return write_front(held()); }

bool fd_output_buffer::write_lines_one_by_one() {
  const char* line = pbase();
  const char* end = pptr();
  while (const void* found = std::memchr(line, '\n', static_cast<std::size_t>(end - line))) {
    const char* next = static_cast<const char*>(found) + 1;
    if (!write_all(line, static_cast<std::size_t>(next - line))) {
      write_front(held());  // drops what is held
      return false;
    }
    line = next;
  }
  const std::size_t kept = static_cast<std::size_t>(end - line);
  if (line != pbase()) {
    std::memmove(storage.data(), line, kept);
    setp(storage.data(), storage.data() + storage.size());
    pbump(static_cast<int>(kept));
  }
  return true;
}

// Room for `size` more bytes: the complete lines go out first, and a line
// longer than the buffer makes it grow rather than be cut.
bool fd_output_buffer::make_room(std::size_t size) {
  if (!write_complete_lines()) return false;
  const std::size_t needed = held() + size;
  if (needed > storage.size()) {
    const std::size_t kept = held();
    storage.resize(std::max(needed, 2 * storage.size()));
    setp(storage.data(), storage.data() + storage.size());
    pbump(static_cast<int>(kept));
  }
  return true;
}

// Held bytes start the timer that writes them in time.
void fd_output_buffer::note_start_of_holding() {
  if (!by_lines()) output_held();
}

fd_output_buffer::int_type fd_output_buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return sync() == 0 ? traits_type::not_eof(c) : c;
  if (pptr() == pbase()) note_start_of_holding();
  if (pptr() == epptr() && !make_room(1)) return traits_type::eof();
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  if (by_lines() && c == '\n' && !write_everything()) return traits_type::eof();
  return c;
}

int fd_output_buffer::sync() {
  if (by_lines()) return write_everything() ? 0 : -1;
  write_output_if_due();
  return first_error == 0 ? 0 : -1;
}

std::streamsize fd_output_buffer::xsputn(const char* s, std::streamsize n) {
  const std::size_t size = static_cast<std::size_t>(n);
  // Lines by the block (the census's, formatted on other threads) go out
  // as they are, once what is held before them has: copying them into the
  // buffer first would cost as much as the write.
  if (!by_lines() && size >= kBlockSize && s[size - 1] == '\n') {
    if (!write_complete_lines()) return 0;
    if (held() == 0) return write_all(s, size) ? n : 0;
  }
  if (pptr() == pbase()) note_start_of_holding();
  if (size > static_cast<std::size_t>(epptr() - pptr()) && !make_room(size)) return 0;
  std::memcpy(pptr(), s, size);
  pbump(static_cast<int>(n));
  if (by_lines() && std::memchr(s, '\n', size) != nullptr && !write_lines_one_by_one()) return 0;
  return n;
}

bool fd_output_buffer::write_complete_lines_of_all() {
  bool holding = false;
  for (fd_output_buffer* b = newest; b != nullptr; b = b->older) {
    b->write_complete_lines();
    holding = holding || (!b->by_lines() && b->held() > 0);
  }
  return holding;
}

void fd_output_buffer::write_everything_of_all() {
  for (fd_output_buffer* b = newest; b != nullptr; b = b->older) b->write_everything();
}

output_file::output_file() : std::ostream(nullptr) {
  rdbuf(&buffer);
  setstate(std::ios::badbit);
}

void output_file::open(const std::string& path) {
  name = path;
  const int descriptor = open_emptied(path.c_str());
  if (descriptor < 0) {
    open_errno = errno;
  } else {
    buffer.attach(descriptor, true);
  }
  clear();
  if (descriptor < 0) setstate(std::ios::badbit);
}

void require_open(const output_file& file) {
  if (file.is_open()) return;
  std::cerr << PROGRAM_NAME << ": cannot create " << file.file_name() << ": "
            << std::strerror(file.open_error()) << "\n";
  std::exit(1);
}

namespace {

bool report_write_failure(const std::string& name, int error) {
  std::cerr << PROGRAM_NAME << ": cannot write " << name << ": "
            << (error != 0 ? std::strerror(error) : "write error") << "\n";
  return false;
}

// Restores the stream's own buffer before the process tears its streams
// down, so that nothing flushes into a destroyed buffer.
struct standard_output_buffer {
  fd_output_buffer buffer;
  std::streambuf* original = nullptr;
  standard_output_buffer() {
    buffer.attach(1, false);
    original = std::cout.rdbuf(&buffer);
  }
  ~standard_output_buffer() {
    buffer.write_everything();
    std::cout.rdbuf(original);
  }
};

standard_output_buffer* standard_output = nullptr;

}  // namespace

void check_standard_output() {
  static standard_output_buffer instance;
  standard_output = &instance;
}

bool flush_and_check(output_file& file) {
  file.flush();
  file.write_out();
  if (file.write_error() == 0 && file.good()) return true;
  return report_write_failure(file.file_name(), file.write_error());
}

bool flush_and_check_standard_output() {
  std::cout.flush();
  if (standard_output != nullptr) standard_output->buffer.write_everything();
  const int error = standard_output != nullptr ? standard_output->buffer.write_error() : 0;
  if (error == 0 && std::cout.good()) return true;
  return report_write_failure("standard output", error);
}
