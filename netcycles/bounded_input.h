// A stream buffer over the parameters file that ends where no real file of
// parameters goes: after 1 MiB, or inside a word of more than 4 KiB. Without
// it a link to /dev/zero is one endless word. It hands out one character at
// a time, so the reading above it sees exactly the characters of the file,
// and it lets the reader look a few characters ahead without taking them.
#ifndef NETCYCLES_BOUNDED_INPUT_H
#define NETCYCLES_BOUNDED_INPUT_H

#include <cstddef>
#include <cstring>
#include <locale>
#include <new>
#include <streambuf>

class bounded_input : public std::streambuf {
 public:
  enum class stop { none, too_long, word_too_long, read_error, no_memory };

  static constexpr std::size_t kMaxBytes = 1 << 20;
  static constexpr std::size_t kMaxWord = 4096;
  static constexpr std::size_t kLookahead = 64;

  bounded_input(std::streambuf* source, const std::locale& locale)
      : source_(source), locale_(locale), ctype_(std::use_facet<std::ctype<char>>(locale_)) {}

  // Why the characters ended before the file did, if they did.
  stop stopped() const { return stop_; }

  // Up to `count` (at most kLookahead) of the characters not yet taken,
  // fewer at the end of the file; none of them is taken.
  std::size_t peek(char* out, std::size_t count) {
    if (count > kLookahead) count = kLookahead;
    fill(count);
    const std::size_t have = count < ahead_size_ ? count : ahead_size_;
    std::memcpy(out, ahead_ + ahead_first_, have);
    return have;
  }

 protected:
  int_type underflow() override {
    if (stop_ != stop::none) return traits_type::eof();
    if (!fill(1)) {
      stop_ = source_stop_;  // none at the true end of the file
      return traits_type::eof();
    }
    const char c = ahead_[ahead_first_];
    if (taken_ == kMaxBytes) {
      stop_ = stop::too_long;
      return traits_type::eof();
    }
    if (word_ == kMaxWord && !ctype_.is(std::ctype_base::space, c)) {
      stop_ = stop::word_too_long;
      return traits_type::eof();
    }
    return traits_type::to_int_type(c);
  }

  int_type uflow() override {
    const int_type c = underflow();
    if (traits_type::eq_int_type(c, traits_type::eof())) return c;
    ++taken_;
    word_ = ctype_.is(std::ctype_base::space, traits_type::to_char_type(c)) ? 0 : word_ + 1;
    ++ahead_first_;
    --ahead_size_;
    return c;
  }

 private:
  // Brings the look-ahead up to `count` characters; false if it holds none.
  bool fill(std::size_t count) {
    while (ahead_size_ < count && !source_ended_) {
      if (ahead_first_ + ahead_size_ == kLookahead) {
        std::memmove(ahead_, ahead_ + ahead_first_, ahead_size_);
        ahead_first_ = 0;
      }
      // A file stream reports a failed read by throwing; here it only ends
      // the characters, with the reason kept for the warning.
      int_type c = traits_type::eof();
      try {
        c = source_->sbumpc();
      } catch (const std::bad_alloc&) {
        source_stop_ = stop::no_memory;
      } catch (...) {
        source_stop_ = stop::read_error;
      }
      if (traits_type::eq_int_type(c, traits_type::eof())) {
        source_ended_ = true;
        break;
      }
      ahead_[ahead_first_ + ahead_size_++] = traits_type::to_char_type(c);
    }
    return ahead_size_ > 0;
  }

  std::streambuf* source_;
  const std::locale locale_;  // holds the facet below
  const std::ctype<char>& ctype_;
  char ahead_[kLookahead] = {};
  std::size_t ahead_first_ = 0;
  std::size_t ahead_size_ = 0;
  std::size_t taken_ = 0;  // characters handed out
  std::size_t word_ = 0;   // of them, the non-blank ones since the last blank
  bool source_ended_ = false;
  stop source_stop_ = stop::none;
  stop stop_ = stop::none;
};

#endif
