#include "netcycles/parameters.h"

#include <cmath>
#include <cstddef>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "netcycles/bounded_input.h"
#include "network/input_file.h"
#include "network/streams.h"

int N = 0;
int v_a = 0;
int v_b = 0;
float l_a = 0;
float l_b = 0;
int l_bound = 0;
int l_linker = 0;

std::string PARAMETERS_FILE_NAME = "PARAMETERS";

namespace {

const int kCount = 7;
const char* const kNames[kCount] = {"N", "v_a", "v_b", "l_a", "l_b", "l_bound", "l_linker"};
const char* const kOrdinals[kCount] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th"};

// The start of a word, enough to compare with a name and to show; the rest
// is skipped unseen, so no word of the file is ever stored whole.
struct word_start {
  char text[bounded_input::kLookahead] = {};
  std::size_t kept = 0;
  std::size_t length = 0;  // of the whole word

  std::string kept_text() const { return std::string(text, kept); }
  bool whole() const { return kept == length; }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A character that may stand for the separator: punctuation but '_'.
bool is_separator_mark(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`' && c != '_') ||
         (c >= '{' && c <= '~');
}

// `text` begins with `name`, compared without case.
bool starts_with_name(const std::string& text, const std::string& name) {
  if (text.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (lower(text[i]) != lower(name[i])) return false;
  return true;
}

// The label is the name, perhaps with its separator stuck to it (N:).
bool label_fits(const word_start& label, const std::string& name) {
  const std::string text = label.kept_text();
  if (!label.whole() || !starts_with_name(text, name)) return false;
  return text.size() == name.size() ||
         (text.size() == name.size() + 1 && is_separator_mark(text.back()));
}

// A file's text as a warning shows it: quoted, on one line, with bytes
// that are not printable escaped, and shortened when long.
std::string quoted(const std::string& text, bool cut = false) {
  const std::size_t shown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      const char* const hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (cut || text.size() > shown) out += "...";
  return out + "\"";
}

// The longest start of `text` that reads as a number of type V, or "".
template <class V>
std::string number_start(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  V value;
  if (!(in >> value)) return "";
  if (in.eof()) return text;
  return text.substr(0, static_cast<std::size_t>(in.tellg()));
}

template <class V>
const char* placeholder() {
  return std::is_same<V, int>::value ? "<whole number>" : "<number>";
}

// The next characters up to a blank, without taking them.
std::string next_word(bounded_input& source, const std::locale locale) {
  char ahead[bounded_input::kLookahead];
  const std::size_t have = source.peek(ahead, sizeof ahead);
  const auto& ctype = std::use_facet<std::ctype<char>>(locale);
  std::size_t end = 0;
  while (end < have && !ctype.is(std::ctype_base::space, ahead[end])) ++end;
  return std::string(ahead, end);
}

// A fraction or an exponent, as a number that an int stopped before has.
bool starts_fraction(const std::string& rest) {
  if (rest.empty()) return false;
  if (rest[0] == '.') return true;
  if (rest[0] != 'e' && rest[0] != 'E') return false;
  const std::size_t digit = rest.size() > 1 && (rest[1] == '+' || rest[1] == '-') ? 2 : 1;
  return rest.size() > digit && is_digit(rest[digit]);
}

// The whole number that `value` and its fraction or exponent make, as
// text, when they make one an int holds.
std::string whole_number(int value, const std::string& rest) {
  const std::string text = std::to_string(value) + rest;
  const std::string number = number_start<double>(text);
  if (number.empty()) return "";
  std::istringstream in(number);
  in.imbue(std::locale::classic());
  double meant = 0;
  in >> meant;
  if (std::floor(meant) != meant || meant < -2147483648.0 || meant > 2147483647.0) return "";
  return std::to_string(static_cast<int>(meant));
}

// Skips blanks and then one word, as extraction into a string would, but
// keeps only the word's start.
bool skip_label(std::istream& in, word_start& label) {
  const std::istream::sentry ready(in);
  if (!ready) return false;
  const std::locale locale = in.getloc();
  const auto& ctype = std::use_facet<std::ctype<char>>(locale);
  std::streambuf& buffer = *in.rdbuf();
  for (;;) {
    const auto c = buffer.sgetc();
    if (std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())) {
      in.setstate(std::ios::eofbit);
      break;
    }
    const char ch = std::char_traits<char>::to_char_type(c);
    if (ctype.is(std::ctype_base::space, ch)) break;
    if (label.kept < sizeof label.text) label.text[label.kept++] = ch;
    ++label.length;
    buffer.sbumpc();
  }
  if (label.length == 0) in.setstate(std::ios::failbit);
  return label.length > 0;
}

class parameter_reader {
 public:
  parameter_reader(std::istream& in, std::vector<std::string>& warnings)
      : source_(in.rdbuf(), in.getloc()), in_(&source_), warnings_(warnings) {
    in_.imbue(in.getloc());
    in_.flags(in.flags());
    if (!in.good()) in_.setstate(std::ios::failbit);
  }

  // Label, separator and value, exactly as formatted extraction reads them.
  template <class V>
  bool read_entry(int k, V& value) {
    const std::string name = kNames[k];
    word_start label;
    char separator = 0;
    const bool labelled = skip_label(in_, label);
    if (!labelled || !(in_ >> separator)) {
      if (labelled && source_.stopped() == bounded_input::stop::none)
        hint_label<V>(k, label, 0, "");
      stop(k, "could not read " + name + " (" + why_stopped("the file ends early") + ")", false);
      return false;
    }
    const std::string after_separator = is_digit(separator) ? next_word(source_, in_.getloc()) : "";
    const bool read = static_cast<bool>(in_ >> value);
    const bool cut = source_.stopped() != bounded_input::stop::none;
    if (cut) {
      value = 0;  // what it got may be the start of a longer number
    } else {
      hint_label<V>(k, label, separator, after_separator);
    }
    if (read && !cut) {
      hint_value(k, value);
      return true;
    }
    if (cut) {
      stop(k, "could not read " + name + " (" + why_stopped("") + ")", false);
    } else if (value != 0) {
      std::ostringstream reason;
      reason << name << " is out of range and was read as " << value;
      stop(k, reason.str(), true);
    } else {
      stop(k,
           "could not read " + name + " (" +
               why_stopped(in_.eof() ? "the file ends early" : "not a number") + ")",
           false);
    }
    return false;
  }

 private:
  // Why the characters ran out: the bounds and failures, else `plain`.
  std::string why_stopped(const char* plain) const {
    switch (source_.stopped()) {
      case bounded_input::stop::too_long:
        return "the reading stops after 1 MiB, more than any file of parameters holds";
      case bounded_input::stop::word_too_long:
        return "the reading stops at a word of more than 4 KiB";
      case bounded_input::stop::read_error:
        return "the file cannot be read";
      case bounded_input::stop::no_memory:
        return "out of memory";
      case bounded_input::stop::none:
        break;
    }
    return in_.bad() ? "out of memory" : plain;
  }

  void stop(int k, const std::string& reason, bool value_kept) {
    const bool last = k + 1 == kCount;
    std::string text = reason;
    if (value_kept) {
      if (!last) text += "; the parameters after it are 0";
    } else {
      text +=
          std::string("; ") + kNames[k] + (last ? " is 0" : " and the parameters after it are 0");
    }
    warnings_.push_back(text);
  }

  void hint(int k, const std::string& what, const std::string& value) {
    warnings_.push_back(what + "; write it as: " + kNames[k] + " = " + value);
    hinted_ = true;
  }

  // At most one hint for the label of an entry: the commonest slip first.
  template <class V>
  void hint_label(int k, const word_start& label, char separator,
                  const std::string& after_separator) {
    hinted_ = false;
    if (label_is_leftover_) return;  // what a value already warned about left
    const std::string name = kNames[k];
    const std::string text = label.kept_text();
    if (label.whole() && text.size() > name.size() + 1 && starts_with_name(text, name) &&
        is_separator_mark(text[name.size()])) {
      const std::string meant = number_start<V>(text.substr(name.size() + 1));
      hint(k,
           "the " + std::string(kOrdinals[k]) + " label " + quoted(text) +
               " holds its separator and value",
           meant.empty() ? placeholder<V>() : meant);
    } else if (is_digit(separator)) {
      const std::string meant = number_start<V>(separator + after_separator);
      hint(k,
           name + " has no separator apart from its value: " + quoted(std::string(1, separator)) +
               " is taken for one",
           meant.empty() ? placeholder<V>() : meant);
    } else if (!mismatch_told_ && !label_fits(label, name)) {
      mismatch_told_ = true;
      bool other_name = false;
      for (const char* known : kNames) other_name = other_name || label_fits(label, known);
      hint(k,
           "the " + std::string(kOrdinals[k]) + " label is " + quoted(text, !label.whole()) +
               " where " + name + " is read; values are taken by position" +
               (other_name ? ", in the order N, v_a, v_b, l_a, l_b, l_bound, l_linker" : ""),
           placeholder<V>());
    }
  }

  // An int stops before a fraction or exponent, which the next label gets.
  template <class V>
  void hint_value(int k, const V& value) {
    label_is_leftover_ = false;
    if (!std::is_same<V, int>::value || hinted_) return;
    const std::string rest = next_word(source_, in_.getloc());
    if (!starts_fraction(rest)) return;
    const std::string meant = whole_number(static_cast<int>(value), rest);
    const bool last = k + 1 == kCount;
    std::ostringstream what;
    what << kNames[k] << " takes a whole number: it is read as " << value << ", and "
         << quoted(rest) << (last ? " is not read" : " as the next label");
    hint(k, what.str(), meant.empty() ? placeholder<V>() : meant);
    label_is_leftover_ = true;
  }

  bounded_input source_;
  std::istream in_;
  std::vector<std::string>& warnings_;
  bool mismatch_told_ = false;      // one misplaced label says it for all
  bool label_is_leftover_ = false;  // the next label is the rest of a warned value
  bool hinted_ = false;             // the current entry has its hint
};

}  // namespace

int read_parameter_values(std::istream& in, std::vector<std::string>& warnings) {
  parameter_reader reader(in, warnings);
  int read = 0;
  if (reader.read_entry(0, N) && ++read && reader.read_entry(1, v_a) && ++read &&
      reader.read_entry(2, v_b) && ++read && reader.read_entry(3, l_a) && ++read &&
      reader.read_entry(4, l_b) && ++read && reader.read_entry(5, l_bound) && ++read &&
      reader.read_entry(6, l_linker))
    ++read;
  return read;
}

void read_parameters() {
  std::vector<std::string> warnings;
  const int read = read_parameter_values(parameters, warnings);
  const std::string prefix =
      std::string(PROGRAM_NAME) + ": warning: " + PARAMETERS_FILE_NAME + ": ";
  const std::string failure = open_failure(PARAMETERS_FILE_NAME.c_str());
  if (read < kCount && (!parameters.is_open() || !failure.empty())) {
    std::cerr << prefix << "cannot read the file (" << failure << "); all parameters are 0\n";
  } else {
    for (const std::string& warning : warnings) std::cerr << prefix << warning << "\n";
  }

  std::cout << "Parameters to calculate physical length are:" << std::endl;
  std::cout << "\t  N = " << N << std::endl;
  std::cout << "\tv_a = " << v_a << std::endl;
  std::cout << "\tv_b = " << v_b << std::endl;
  std::cout << "\tl_a = " << l_a << std::endl;
  std::cout << "\tl_b = " << l_b << std::endl;
  std::cout << "\tl_bound = " << l_bound << std::endl;
  std::cout << "\tl_linker = " << l_linker << std::endl;
  std::cout << std::endl;

  trace << "Parameters to calculate physical length are:" << std::endl;
  trace << "N = " << N << std::endl;
  trace << "v_a = " << v_a << std::endl;
  trace << "v_b = " << v_b << std::endl;
  trace << "l_a = " << l_a << std::endl;
  trace << "l_b = " << l_b << std::endl;
  trace << "l_bound = " << l_bound << std::endl;
  trace << "l_linker = " << l_linker << std::endl;
  trace << std::endl;
}
