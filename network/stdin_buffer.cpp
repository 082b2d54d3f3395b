#include "network/stdin_buffer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "network/interrupts.h"
#include "network/streams.h"

stdin_buffer::int_type stdin_buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // Whoever types the network sees every line written before.
  if (terminal < 0) terminal = ::isatty(descriptor);
  if (terminal == 1) fd_output_buffer::write_complete_lines_of_all();
  ssize_t got;
  do {
    // Every line written so far is whole here, so a stop signal can end
    // the run at once.
    stop_if_requested();
    // A signal that comes just before a read from a slow pipe would go
    // unseen until data comes: wait for data a quarter second at a time.
    pollfd ready{descriptor, POLLIN, 0};
    if (::poll(&ready, 1, 250) <= 0) {
      got = -1;
      errno = EINTR;
      continue;
    }
    // A signal that came with the data or the end of the input is handled
    // as poll returns: it wins over both.
    stop_if_requested();
    got = ::read(descriptor, storage, sizeof storage);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    std::cerr << PROGRAM_NAME << ": cannot read " << name << ": " << std::strerror(errno) << "\n";
    std::exit(1);
  }
  if (got == 0) return traits_type::eof();
  setg(storage, storage, storage + got);
  return traits_type::to_int_type(*gptr());
}
