#include "network/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "network/streams.h"

fd_output_buffer::~fd_output_buffer() {
  drain();
  if (owns_fd && fd >= 0) ::close(fd);
}

void fd_output_buffer::attach(int descriptor, bool owned) {
  fd = descriptor;
  owns_fd = owned;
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

bool fd_output_buffer::drain() {
  const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  setp(storage, storage + sizeof storage);
  return size == 0 || write_all(storage, size);
}

fd_output_buffer::int_type fd_output_buffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int fd_output_buffer::sync() { return drain() ? 0 : -1; }

std::streamsize fd_output_buffer::xsputn(const char* s, std::streamsize n) {
  if (n <= epptr() - pptr()) {
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  if (!drain()) return 0;
  if (n < static_cast<std::streamsize>(sizeof storage)) {
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  return write_all(s, static_cast<std::size_t>(n)) ? n : 0;
}

output_file::output_file() : std::ostream(nullptr) {
  rdbuf(&buffer);
  setstate(std::ios::badbit);
}

void output_file::open(const std::string& path) {
  name = path;
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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
    std::cout.flush();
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
  if (file.write_error() == 0 && file.good()) return true;
  return report_write_failure(file.file_name(), file.write_error());
}

bool flush_and_check_standard_output() {
  std::cout.flush();
  const int error = standard_output != nullptr ? standard_output->buffer.write_error() : 0;
  if (error == 0 && std::cout.good()) return true;
  return report_write_failure("standard output", error);
}
