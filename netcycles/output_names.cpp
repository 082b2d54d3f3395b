/*
 * Compares two paths as text, then by what they reach on disk, then by last name and parent
 * directory.
 */
#include "netcycles/output_names.h"

#include <sys/stat.h>

namespace {

void split(const std::string& path, std::string& directory, std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    directory = ".";
    name = path;
  } else {
    // "/out" has its slash at 0, where the substring would be empty and name no directory.
    directory = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat x;
  struct stat y;
  // Links are followed; a failed stat gives false, leaving uncreated files to the directory
  // comparison.
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

}  // namespace

bool same_output_file(const std::string& a, const std::string& b) {
  if (a == b || same_file(a, b)) return true;
  std::string directory_a, name_a, directory_b, name_b;
  split(a, directory_a, name_a);
  split(b, directory_b, name_b);
  return name_a == name_b && same_file(directory_a, directory_b);
}
