// Input files of a run, with the reason why one could not be read.
#ifndef NETWORK_INPUT_FILE_H
#define NETWORK_INPUT_FILE_H

#include <fstream>
#include <string>

// Opens `name` for reading, and remembers why it failed if it did.
std::ifstream open_input_file(const char* name);

// The system's reason why `name` could not be opened, or why it cannot be
// read although it opened (a directory).
std::string open_failure(const char* name);

#endif
