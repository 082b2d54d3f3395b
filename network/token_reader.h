// Splits a text stream into whitespace-separated tokens of at most
// MAX_TOKEN_LENGTH bytes. A longer token stops the run: it never reaches a
// fixed buffer and is never silently cut.
#ifndef NETWORK_TOKEN_READER_H
#define NETWORK_TOKEN_READER_H

#include <istream>
#include <string>

const int MAX_TOKEN_LENGTH = 79;

class token_reader {
 public:
  explicit token_reader(std::istream& in) : buffer(in.rdbuf()) {}

  // Stores the next token and returns true, or returns false at the end of
  // the input. Ends the process with status 1 on a token that is too long.
  bool next(std::string& token);

  // Number of tokens read so far; the pair of token t (from 1) is (t+1)/2.
  long long tokens_read() const { return count; }

 private:
  std::streambuf* buffer;
  long long count = 0;
};

// The token with unprintable bytes escaped and cut after `limit` bytes, for
// one-line messages.
std::string printable_token(const std::string& token, std::size_t limit);

// The bytes that the classic locale counts as white space.
inline bool is_blank_byte(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

#endif
