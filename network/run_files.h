// Where a run reads and writes, checked before any output file is created
// or emptied: the output directory, the network file, and inputs that are
// also outputs of the run.
#ifndef NETWORK_RUN_FILES_H
#define NETWORK_RUN_FILES_H

#include <string>
#include <vector>

struct program_usage;

// The path of the output or parameter file `name` in `directory` ("" for
// the working directory).
std::string path_in(const std::string& directory, const std::string& name);

// True when `directory` can hold the run's files; otherwise writes a usage
// error and returns false.
bool usable_directory(const program_usage& usage, const std::string& directory);

struct input_source {
  int fd = 0;
  std::string what;  // "standard input" or the file's name, for messages
};

// Opens the network file `file` ("" or "-": standard input, read so that
// a line "#" ends it when it is a terminal). On failure writes "cannot open
// FILE: reason" and returns false.
bool open_network_input(const program_usage& usage, const std::string& file, input_source& source);

// True when none of `inputs` (open descriptors; -1 entries are skipped) is
// one of the files at `outputs`. Otherwise says which one this run would
// empty and returns false.
bool inputs_are_not_outputs(const program_usage& usage, const std::vector<input_source>& inputs,
                            const std::vector<std::string>& outputs);

// When the network comes from a terminal, says how to end it, so that a run
// started without its input redirected does not wait in silence.
void hint_if_terminal(const program_usage& usage, const input_source& source);

#endif
