// Output that a run must not lose silently. The buffer writes straight to a
// file descriptor, one write per flush, and keeps the system's reason for
// the first failed write so that the run can report it before it ends.
#ifndef NETWORK_OUTPUT_FILE_H
#define NETWORK_OUTPUT_FILE_H

#include <ostream>
#include <streambuf>
#include <string>

class fd_output_buffer : public std::streambuf {
 public:
  fd_output_buffer() { setp(storage, storage + sizeof storage); }
  ~fd_output_buffer() override;
  fd_output_buffer(const fd_output_buffer&) = delete;
  fd_output_buffer& operator=(const fd_output_buffer&) = delete;

  // Takes a descriptor to write to; closes it at the end when `owned`.
  void attach(int descriptor, bool owned);
  int descriptor() const { return fd; }
  // errno of the first failed write, 0 while every write succeeded.
  int write_error() const { return first_error; }
  // Keeps `error` as a failed write, for writes made past the buffer.
  void fail_with(int error) {
    if (first_error == 0) first_error = error;
  }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  bool drain();
  bool write_all(const char* data, std::size_t size);

  int fd = -1;
  bool owns_fd = false;
  int first_error = 0;
  char storage[1 << 16];
};

// An output file of the run, created or emptied by `open` once the command
// line has been checked; until then it holds nothing and writes fail.
class output_file : public std::ostream {
 public:
  output_file();
  // Opens at once, for streams that need no command line (tests, tools).
  explicit output_file(const std::string& path) : output_file() { open(path); }
  // `path` is also the name that messages give.
  void open(const std::string& path);
  bool is_open() const { return buffer.descriptor() >= 0; }
  const std::string& file_name() const { return name; }
  int open_error() const { return open_errno; }
  int write_error() const { return buffer.write_error(); }
  int descriptor() const { return buffer.descriptor(); }
  void fail_with(int error) {
    buffer.fail_with(error);
    setstate(std::ios::badbit);
  }

 private:
  fd_output_buffer buffer;
  std::string name;
  int open_errno = 0;
};

// Ends the run with status 1 and a message naming the file and the reason
// when `file` could not be created.
void require_open(const output_file& file);

// Sends standard output through an fd_output_buffer for the rest of the
// run, so that a failed write is noticed and its reason kept.
void check_standard_output();

// Flushes `file` (or standard output); on a failed write reports the name and
// the reason on standard error and returns false.
bool flush_and_check(output_file& file);
bool flush_and_check_standard_output();

#endif
