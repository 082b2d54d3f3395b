/*
 * Takes bytes straight from the stream buffer, so the istream's state flags stay untouched, and
 * quotes an overlong token through the escaping helper before exiting.
 */
#include "network/token_reader.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "network/streams.h"

std::string printable_token(const std::string& token, std::size_t limit) {
  std::string shown;
  for (std::size_t i = 0; i < token.size() && i < limit; ++i) {
    // Unsigned, so byte 0xe9 prints as \xe9 without sign extension.
    const unsigned char c = static_cast<unsigned char>(token[i]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      shown.push_back(static_cast<char>(c));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      shown += escaped;
    }
  }
  if (token.size() > limit) shown += "...";
  return shown;
}

bool token_reader::next(std::string& token) {
  const int eof = std::char_traits<char>::eof();
  int c = buffer->sbumpc();
  while (c != eof && is_blank_byte(c)) c = buffer->sbumpc();
  if (c == eof) return false;
  ++count;
  token.clear();
  while (c != eof && !is_blank_byte(c)) {
    // Tested before appending: 79 bytes pass, the 80th stops the run.
    if (static_cast<int>(token.size()) == MAX_TOKEN_LENGTH) {
      token.push_back(static_cast<char>(c));
      // The count already includes this token: tokens 5 and 6 both give pair 3.
      std::cerr << PROGRAM_NAME << ": pair " << (count + 1) / 2 << ": the name beginning \""
                << printable_token(token, 20) << "\" is longer than " << MAX_TOKEN_LENGTH
                << " characters, the most a name may have\n";
      std::exit(1);
    }
    token.push_back(static_cast<char>(c));
    c = buffer->sbumpc();
  }
  // Input ending right after a token still yields it; the next call returns false.
  return true;
}
