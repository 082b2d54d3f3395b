// The command line shared by both programs: GNU-style options and at most
// one FILE operand. Parsing touches no file, so that a mistake on the
// command line cannot empty the results of an earlier run.
#ifndef NETWORK_COMMAND_LINE_H
#define NETWORK_COMMAND_LINE_H

#include <map>
#include <string>
#include <vector>

struct option_definition {
  const char* long_name;
  char short_name;         // 0 when the option has no short form
  const char* value_name;  // nullptr for an option that takes no value
  const char* help;
};

struct program_usage {
  const char* name;
  const char* summary;                     // what the program does, after the usage line
  std::vector<option_definition> options;  // besides --help and --version
  const char* epilogue;                    // files and exit status, at the end of --help
};

struct command_line {
  std::map<std::string, std::string> values;  // by long name; "" for a flag; the last one given
  std::map<std::string, std::vector<std::string>> every_value;  // of each option, in order
  std::string file;  // the operand; "" or "-" for standard input

  bool has(const std::string& name) const { return values.count(name) != 0; }
  const std::string& value(const std::string& name) const { return values.at(name); }
  // For an option that may be given more than once.
  const std::vector<std::string>& values_of(const std::string& name) const {
    return every_value.at(name);
  }
  bool reads_standard_input() const { return file.empty() || file == "-"; }
};

enum class parse_result { run, done, usage_error };

// `done` after --help or --version, written on standard output. On a usage
// error one line on standard error says what is wrong and a second one
// points to --help.
parse_result parse_command_line(int argc, char** argv, const program_usage& usage,
                                command_line& parsed);

// The two lines of a usage error, for values that only the program can
// judge (a number out of range, say). Returns the exit status, 2.
int usage_error(const program_usage& usage, const std::string& what);

// Reads a whole decimal number from `low` to `high`; false for anything
// else (signs other than a leading minus, blanks, a fraction, overflow).
bool parse_bounded_int(const std::string& text, long low, long high, long& value);

#endif
