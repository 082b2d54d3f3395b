#include "network/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened the wrong way round, so that a read from 0 or a write to 1 or
    // 2 fails and is reported instead of passing in silence. open returns
    // the lowest free descriptor, which is `fd` itself.
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened != fd) std::_Exit(127);  // no safe place is left to write to
  }
}
