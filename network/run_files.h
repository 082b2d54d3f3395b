// Files of a run. Output must not be lost silently: opening is checked before
// any input is read, and every write is checked before the run reports
// success.
#ifndef NETWORK_RUN_FILES_H
#define NETWORK_RUN_FILES_H

#include <fstream>
#include <ostream>
#include <string>

// Opens `name` for writing, truncated, and remembers why it failed if it did.
std::ofstream open_output_file(const char* name);

// Opens `name` for reading, and remembers why it failed if it did.
std::ifstream open_input_file(const char* name);

// The system's reason why `name` could not be opened, or why it cannot be
// read although it opened (a directory).
std::string open_failure(const char* name);

// Ends the run with status 1 and a message naming the file and the reason
// when `stream` could not be opened.
void require_open(const std::ofstream& stream, const char* name);

// Flushes `stream`; on failure writes a message naming `name` and returns
// false.
bool flush_and_check(std::ostream& stream, const char* name);

#endif
