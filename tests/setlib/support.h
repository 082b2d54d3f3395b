// Helpers shared by the set library tests: running a body in a child process
// to see the exact bytes and status of a fatal stop, exact-match matchers for
// death tests, and small builders and readers for sets.
#ifndef TESTS_SETLIB_SUPPORT_H
#define TESTS_SETLIB_SUPPORT_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "setlib/setmanager.h"

namespace setlib_test {

// Exit statuses of a child whose body returned, or threw, instead of
// stopping the process.
constexpr int kBodyReturned = 99;
constexpr int kBodyThrew = 97;

struct child_outcome {
  bool exited = false;  // false when the child ended by a signal
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string make_temp_file(const char* tag) {
  std::string pattern = testing::TempDir() + "setlib_" + tag + "_XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    ADD_FAILURE() << "mkstemp failed for " << pattern;
    return std::string();
  }
  close(fd);
  return std::string(name.data());
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Death tests only see standard error; the slot array writes its fatal
// messages to standard output, so the child's two streams go to files here.
inline child_outcome run_in_child(const std::function<void()>& body) {
  child_outcome outcome;
  const std::string out_path = make_temp_file("out");
  const std::string err_path = make_temp_file("err");
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return outcome;
  }
  if (pid == 0) {
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_TRUNC);
    if (out_fd < 0 || err_fd < 0) _exit(98);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    close(out_fd);
    close(err_fd);
    try {
      body();
    } catch (...) {
      _exit(kBodyThrew);
    }
    std::cout.flush();
    std::fflush(nullptr);
    _exit(kBodyReturned);
  }
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) ADD_FAILURE() << "waitpid failed";
  outcome.exited = WIFEXITED(wstatus);
  outcome.status = outcome.exited ? WEXITSTATUS(wstatus) : -1;
  outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return outcome;
}

// For EXPECT_EXIT: the whole of standard error must be these bytes.
inline testing::Matcher<const std::string&> exactly(const std::string& text) {
  return testing::Matcher<const std::string&>(text);
}

template <class T>
std::vector<int> members(setlib::setmanager<T>& m, setlib::setid s) {
  int* out = nullptr;
  const int n = m.get_set_indices(out, s);
  EXPECT_GE(n, 0);
  std::vector<int> result;
  if (n > 0) result.assign(out, out + n);
  delete[] out;
  return result;
}

// A set with the given members and at least `words` words; the extra words
// are made by adding and removing a high index, so they are in use but 0.
template <class T>
setlib::setid make_set(setlib::setmanager<T>& m, std::initializer_list<int> elems, int words = 0) {
  const setlib::setid s = m.create_set();
  if (words > 0) {
    const int high = setlib::INT_BITS * (words - 1);
    m.add_index_to_set(high, s);
    m.remove_index_from_set(high, s);
  }
  for (int e : elems) m.add_index_to_set(e, s);
  return s;
}

inline const char* const kOutOfRange =
    "\n__dynamicarray::operator[](int):\n\tFATAL ERROR! which out of range! Bad array access.\n";
inline const char* const kNotAllocated =
    "\n__dynamicarray::operator[](int):\n\tFATAL ERROR! which not allocated! Bad array "
    "access.\n";

}  // namespace setlib_test

#endif
