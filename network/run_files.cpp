/*
 * Builds a run's paths, opens its network input and refuses an input that the run would overwrite.
 * A check that fails reports the reason itself and returns false, leaving the exit to its caller.
 * open_network_input comes before inputs_are_not_outputs and hint_if_terminal, because it fills
 * the input_source they examine and sets NETWORK_FROM_TERMINAL.
 */
#include "network/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "network/command_line.h"
#include "network/reader.h"

std::string path_in(const std::string& directory, const std::string& name) {
  // Joins without doubling the slash: "out" and "out/" both give "out/a" for the name "a".
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

bool usable_directory(const program_usage& usage, const std::string& directory) {
  if (directory.empty()) {
    usage_error(usage, "option '--directory' needs a directory name");
    return false;
  }
  struct stat info;
  int error = 0;
  if (::stat(directory.c_str(), &info) != 0)
    error = errno;
  else if (!S_ISDIR(info.st_mode))
    error = ENOTDIR;
  if (error == 0) return true;
  std::cerr << usage.name << ": cannot use directory " << directory << ": " << std::strerror(error)
            << "\n";
  return false;
}

bool open_network_input(const program_usage& usage, const std::string& file, input_source& source) {
  if (file.empty() || file == "-") {
    source = {0, "standard input"};
    NETWORK_FROM_TERMINAL = ::isatty(0) != 0;
    return true;
  }
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // errno is saved at once, since the calls below may overwrite it.
  int error = fd < 0 ? errno : 0;
  struct stat info;
  // Opening a directory read-only succeeds and only reading it would fail, so it is turned away
  // here with EISDIR.
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
  if (error != 0) {
    if (fd >= 0) ::close(fd);
    std::cerr << usage.name << ": cannot open " << file << ": " << std::strerror(error) << "\n";
    return false;
  }
  source = {fd, file};
  return true;
}

bool inputs_are_not_outputs(const program_usage& usage, const std::vector<input_source>& inputs,
                            const std::vector<std::string>& outputs) {
  for (const input_source& input : inputs) {
    struct stat in;
    // Only a regular file is emptied by opening it for writing; a pipe or a
    // device that happens to be an output too loses nothing.
    if (input.fd < 0 || ::fstat(input.fd, &in) != 0 || !S_ISREG(in.st_mode)) continue;
    for (const std::string& output : outputs) {
      struct stat out;
      // An output path that does not exist yet has nothing to lose.
      if (::stat(output.c_str(), &out) != 0) continue;
      // Device and inode together identify a file, so a link or another spelling, such as ./net
      // for net, is caught too.
      if (out.st_dev == in.st_dev && out.st_ino == in.st_ino) {
        if (input.what == output)
          std::cerr
              << usage.name << ": " << output
              << " is an input and an output of this run, which would empty it; copy it first\n";
        else
          std::cerr << usage.name << ": " << input.what << " is " << output
                    << ", which this run would empty; copy it first\n";
        return false;
      }
    }
  }
  return true;
}

void hint_if_terminal(const program_usage& usage, const input_source& source) {
  if (source.fd != 0 || !NETWORK_FROM_TERMINAL) return;
  std::cerr << usage.name
            << ": reading the network from the terminal; end it with a line \"#\" or Ctrl-D\n";
}
