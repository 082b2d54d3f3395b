// Pieces of the lines that the fast build formats by hand.
#ifndef NETCYCLES_LINE_TEXT_H
#define NETCYCLES_LINE_TEXT_H

#include <charconv>
#include <ostream>
#include <string>

// What operator<< writes for an int on the output streams.
inline std::string decimal_text(int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

// A line already ending in '\n', then the flush that std::endl makes, so
// that the output buffer treats it as the stream form's line.
inline void write_flushed_line(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
}

#endif
