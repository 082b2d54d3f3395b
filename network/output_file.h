// Output that a run must not lose silently. The buffer writes straight to a
// file descriptor and keeps the system's reason for the first failed write
// so that the run can report it before it ends. A write always ends with a
// whole line (or with the last bytes, at the end), so that a file read while
// the run goes on, or left by a killed run, never ends in half a line.
#ifndef NETWORK_OUTPUT_FILE_H
#define NETWORK_OUTPUT_FILE_H

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

class fd_output_buffer : public std::streambuf {
 public:
  fd_output_buffer();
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

  // Hands every complete line held to the kernel; a partial line stays.
  bool write_complete_lines();
  // Hands over everything held, a partial last line too.
  bool write_everything();

  // The same for every buffer that exists; the first tells whether some
  // buffer still holds the start of a line.
  static bool write_complete_lines_of_all();
  static void write_everything_of_all();

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  // One write a line: on a terminal, or when the run asks for it.
  bool by_lines() const;
  void note_start_of_holding();
  bool write_lines_one_by_one();
  bool write_front(std::size_t size);
  bool make_room(std::size_t size);
  bool write_all(const char* data, std::size_t size);
  std::size_t held() const { return static_cast<std::size_t>(pptr() - pbase()); }

  int fd = -1;
  bool owns_fd = false;
  bool terminal = false;
  int first_error = 0;
  std::vector<char> storage;
  // Every buffer in existence, so that all of them can be written out
  // before standard error is written, on a timer and at a stop.
  fd_output_buffer* older = nullptr;
  fd_output_buffer* newer = nullptr;
  static fd_output_buffer* newest;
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
  // Writes out everything held, whatever the buffering.
  void write_out() { buffer.write_everything(); }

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

// Writes out everything `file` (or standard output) holds; on a failed write
// reports the name and the reason on standard error and returns false.
bool flush_and_check(output_file& file);
bool flush_and_check_standard_output();

#endif
