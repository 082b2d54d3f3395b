#include "network/run_files.h"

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

std::ofstream open_output_file(const char* name) {
  errno = 0;
  std::ofstream stream(name, std::ios::out | std::ios::trunc);
  if (!stream.is_open()) open_errors()[name] = errno;
  return stream;
}

std::ifstream open_input_file(const char* name) {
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
  if (::stat(name, &info) == 0 && S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  return "";
}

void require_open(const std::ofstream& stream, const char* name) {
  if (stream.is_open()) return;
  std::cerr << PROGRAM_NAME << ": cannot create " << name << ": " << open_failure(name) << "\n";
  std::exit(1);
}

bool flush_and_check(std::ostream& stream, const char* name) {
  errno = 0;
  stream.flush();
  if (stream.good()) return true;
  const int error = errno;
  std::cerr << PROGRAM_NAME << ": cannot write " << name << ": "
            << (error != 0 ? std::strerror(error) : "write error") << "\n";
  return false;
}
