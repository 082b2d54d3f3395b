// Stream buffer on the network's descriptor (standard input or the FILE
// operand) that tells a read error from the end of the input: a failed read
// ends the run with a message and status 1 instead of passing for a short
// network.
#ifndef NETWORK_STDIN_BUFFER_H
#define NETWORK_STDIN_BUFFER_H

#include <streambuf>
#include <string>

class stdin_buffer : public std::streambuf {
 public:
  // `what` names the input in messages: "standard input" or a file name.
  explicit stdin_buffer(int fd = 0, std::string what = "standard input")
      : descriptor(fd), name(std::move(what)) {
    setg(storage, storage, storage);
  }

 protected:
  int_type underflow() override;

 private:
  int descriptor;
  int terminal = -1;  // isatty(descriptor), asked at the first read
  std::string name;
  char storage[1 << 16];
};

#endif
