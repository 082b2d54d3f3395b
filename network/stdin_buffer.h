// Stream buffer on file descriptor 0 that tells a read error from the end of
// the input: a failed read ends the run with a message and status 1 instead
// of passing for a short network.
#ifndef NETWORK_STDIN_BUFFER_H
#define NETWORK_STDIN_BUFFER_H

#include <streambuf>

class stdin_buffer : public std::streambuf {
 public:
  stdin_buffer() { setg(storage, storage, storage); }

 protected:
  int_type underflow() override;

 private:
  char storage[1 << 16];
};

#endif
