/*
 * Opens input files and keeps the errno of each failure by name, so that open_failure can explain
 * it later.
 */
#include "network/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "network/streams.h"

namespace {

std::map<std::string, int>& open_errors() {
  static std::map<std::string, int> errors;
  return errors;
}

}  // namespace

std::ifstream open_input_file(const char* name) {
  // Cleared so that an older error is not recorded as the reason; a recorded 0 reads "unknown
  // error".
  errno = 0;
  std::ifstream stream(name);
  if (!stream.is_open()) open_errors()[name] = errno;
  return stream;
}

std::string open_failure(const char* name) {
  const auto found = open_errors().find(name);
  if (found != open_errors().end())
    return found->second != 0 ? std::strerror(found->second) : "unknown error";
  struct stat info;
  // A directory can open without an error, so it is looked for separately.
  if (::stat(name, &info) == 0 && S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  return "";
}
