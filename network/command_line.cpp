/*
 * Turns argv into a command_line record, or answers it with the help, the version or an error
 * message. parse_command_line joins the program's own options with --help and --version in one
 * list, derives the getopt_long tables from it, and maps each returned id back to its entry. Ids
 * of options without a short form rest on their index, so the list must not change during a parse.
 * getopt_long's own messages are switched off, and long_option_problem works out the reason again
 * from the offending word.
 */
#include "network/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// Starts above every character code, so that index-based ids cannot meet a short name. In
// netreduce, line-buffered at index 1 gets 257 and version at index 3 gets 259.
const int kLongOnly = 256;  // getopt values of options without a short form

std::vector<option_definition> all_options(const program_usage& usage) {
  std::vector<option_definition> options = usage.options;
  options.push_back({"help", 'h', nullptr, "show this help and exit"});
  options.push_back({"version", 0, nullptr, "show the version and exit"});
  return options;
}

void print_help(const program_usage& usage, const std::vector<option_definition>& options) {
  std::cout << "Usage: " << usage.name << " [OPTION]... [FILE]\n" << usage.summary << "\n\n";
  for (const option_definition& o : options) {
    std::string left = o.short_name != 0 ? std::string("  -") + o.short_name + ", " : "      ";
    left += std::string("--") + o.long_name;
    if (o.value_name != nullptr) left += std::string("=") + o.value_name;
    // The help text starts in column 28. "  -C, --directory=DIR" has 21 characters and gets 7
    // blanks; a left part of 28 or more gets two blanks instead.
    if (left.size() < 28)
      left.resize(28, ' ');
    else
      left += "  ";
    // A help of more than one line goes on under its first.
    std::string help = o.help;
    // The search goes on just after the newline it found, so each one is indented once and the
    // loop ends.
    for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
      help.insert(at + 1, 28, ' ');
    std::cout << left << help << "\n";
  }
  std::cout << "\n" << usage.epilogue;
  std::cout.flush();
}

// What went wrong with the long option in `word` ("--name" or "--name=value").
std::string long_option_problem(const std::string& word,
                                const std::vector<option_definition>& options) {
  const std::string body = word.substr(2);
  const std::size_t equals = body.find('=');
  // Without a '=', equals is npos and the whole body is the name.
  const std::string name = body.substr(0, equals);
  const option_definition* match = nullptr;
  int matches = 0;
  for (const option_definition& o : options) {
    const std::string candidate = o.long_name;
    if (candidate == name) {
      // An exact name wins over any abbreviations counted before it, hence the count is set back
      // to 1.
      match = &o;
      matches = 1;
      break;
    }
    if (!name.empty() && candidate.compare(0, name.size(), name) == 0) {
      match = &o;
      ++matches;
    }
  }
  if (matches > 1) return "option '--" + name + "' is ambiguous";
  if (matches == 0) return "unknown option '--" + name + "'";
  // A single match means that the name was fine and the value was not: "--help=x" ends here, a
  // final "--directory" on the line below.
  if (equals != std::string::npos && match->value_name == nullptr)
    return std::string("option '--") + match->long_name + "' takes no value";
  return std::string("option '--") + match->long_name + "' needs a value";
}

}  // namespace

int usage_error(const program_usage& usage, const std::string& what) {
  // Output already written goes out ahead of the message when both streams share a terminal.
  std::cout.flush();
  std::cerr << usage.name << ": " << what << "\n"
            << "Try '" << usage.name << " --help' for more information.\n";
  return 2;
}

bool parse_bounded_int(const std::string& text, long low, long high, long& value) {
  // At most 18 digits stay below 10^18, which a 64-bit long holds, so the sum below cannot
  // overflow. Leading zeros count towards the limit.
  if (text.empty() || text.size() > 18) return false;
  std::size_t at = text[0] == '-' ? 1 : 0;
  // A lone minus has no digits.
  if (at == text.size()) return false;
  long result = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    result = result * 10 + (text[at] - '0');
  }
  if (text[0] == '-') result = -result;
  if (result < low || result > high) return false;
  // Set only on success; after a false return the caller's value is untouched.
  value = result;
  return true;
}

parse_result parse_command_line(int argc, char** argv, const program_usage& usage,
                                command_line& parsed) {
  const std::vector<option_definition> options = all_options(usage);
  std::vector<option> table;
  std::string short_options = ":";  // ':' first: a missing value is told apart
  for (std::size_t k = 0; k < options.size(); ++k) {
    const option_definition& o = options[k];
    const int id = o.short_name != 0 ? o.short_name : kLongOnly + static_cast<int>(k);
    // With a null flag pointer, getopt_long returns the id itself.
    table.push_back(
        {o.long_name, o.value_name != nullptr ? required_argument : no_argument, nullptr, id});
    if (o.short_name != 0) {
      short_options += o.short_name;
      if (o.value_name != nullptr) short_options += ':';
    }
  }
  // getopt_long finds the end of the table by this all-zero entry.
  table.push_back({nullptr, 0, nullptr, 0});

  opterr = 0;
  optind = 0;  // glibc: start afresh, also when called more than once
  std::vector<std::string> operands;
  bool wants_help = false;
  bool wants_version = false;
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int c = getopt_long(argc, argv, short_options.c_str(), table.data(), nullptr);
    if (c == -1) break;
    if (c == '?' || c == ':') {
      // getopt has usually moved past the bad word, which is then at optind - 1. Inside a cluster
      // such as "-xh" it has not: optind is still 1, 0 is below previous, and the word at previous
      // is taken.
      const std::string word = argv[optind - 1 >= previous ? optind - 1 : previous];
      // The comma drops the exit status from usage_error and returns the enum value.
      if (word.compare(0, 2, "--") == 0)
        return usage_error(usage, long_option_problem(word, options)), parse_result::usage_error;
      const std::string shown = std::string("-") + static_cast<char>(optopt);
      if (c == ':')
        return usage_error(usage, "option '" + shown + "' needs a value"),
               parse_result::usage_error;
      return usage_error(usage, "unknown option '" + shown + "'"), parse_result::usage_error;
    }
    const option_definition* found = nullptr;
    for (std::size_t k = 0; k < options.size(); ++k) {
      const int id =
          options[k].short_name != 0 ? options[k].short_name : kLongOnly + static_cast<int>(k);
      if (id == c) found = &options[k];
    }
    if (found == nullptr) return usage_error(usage, "unknown option"), parse_result::usage_error;
    const std::string name = found->long_name;
    // Help and version are only noted here, so a bad option later in the line is still reported as
    // an error.
    if (name == "help")
      wants_help = true;
    else if (name == "version")
      wants_version = true;
    else {
      parsed.values[name] = found->value_name != nullptr ? optarg : "";
      parsed.every_value[name].push_back(parsed.values[name]);
    }
  }
  // GNU getopt_long has moved the operands behind the options by now, so they start at optind.
  for (int k = optind; k < argc; ++k) operands.push_back(argv[k]);

  // Help comes before version, and both before the count of operands.
  if (wants_help) {
    print_help(usage, options);
    return parse_result::done;
  }
  if (wants_version) {
    std::cout << usage.name << " " << NET_VERSION << "\n";
    std::cout.flush();
    return parse_result::done;
  }
  if (operands.size() > 1) {
    usage_error(usage, "more than one file given ('" + operands[0] + "' and '" + operands[1] +
                           "'); the network is read from one");
    return parse_result::usage_error;
  }
  if (!operands.empty()) parsed.file = operands[0];
  return parse_result::run;
}
