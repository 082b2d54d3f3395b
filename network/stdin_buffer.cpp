#include "network/stdin_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "network/streams.h"

stdin_buffer::int_type stdin_buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t got;
  do {
    got = ::read(0, storage, sizeof storage);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    std::cerr << PROGRAM_NAME << ": cannot read standard input: " << std::strerror(errno)
              << "\n";
    std::exit(1);
  }
  if (got == 0) return traits_type::eof();
  setg(storage, storage, storage + got);
  return traits_type::to_int_type(*gptr());
}
