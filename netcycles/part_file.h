// The file of one part of a search split across runs (--part I/N): what the
// tasks of its share found, for --merge to put together. Little-endian
// binary, written under a temporary name that is then renamed:
//   header   magic, format version, the program's version, I, N, the
//            network's points and fingerprint, the path limit, whether
//            limit lines are written, the build's MAX_LENGTH
//   records  one a task of the share, ascending: task number, paths cut,
//            the words of its closed paths and of its limit paths
//   trailer  an end mark, the tasks of the whole run, the records, and a
//            checksum of every byte before it
// The trailer and the checksum tell a truncated or damaged file from a
// whole one; the reader checks every record's shape as well, so that no
// file, however made, leads the merge out of bounds.
#ifndef NETCYCLES_PART_FILE_H
#define NETCYCLES_PART_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "netcycles/fnv_sum.h"
#include "netcycles/task_findings.h"

constexpr std::uint32_t kPartFormatVersion = 1;

struct part_header {
  std::string program_version;
  std::uint32_t part = 0;  // I, from 1
  std::uint32_t parts = 0;
  std::int32_t points = 0;
  std::uint64_t network = 0;  // network_fingerprint
  std::int32_t path_limit = 0;
  std::int32_t limit_lines = 0;
  std::int32_t max_length = 0;
};

// The header of this build and run, for part `part` of `parts`.
part_header this_run_header(std::uint32_t part, std::uint32_t parts, int points,
                            std::uint64_t network);

// Tasks numbered `part` - 1 modulo `parts`, below `tasks`.
std::uint64_t tasks_in_share(std::uint64_t tasks, std::uint32_t part, std::uint32_t parts);

class part_writer {
 public:
  part_writer() = default;
  ~part_writer();
  part_writer(const part_writer&) = delete;
  part_writer& operator=(const part_writer&) = delete;

  // Creates `path` (emptied if it exists) and writes the header; false
  // with error() set when it cannot.
  bool open(const std::string& path, const part_header& header);
  void record(std::uint64_t task, const task_findings& findings);
  // Writes the trailer and closes; false with error() set when a write
  // failed.
  bool finish(std::uint64_t tasks);
  int error() const { return first_error; }

 private:
  void put(const void* bytes, std::size_t size);
  void put_u32(std::uint32_t value);
  void put_u64(std::uint64_t value);
  void put_words(const std::vector<int>& words);
  void write_held();

  int fd = -1;
  std::vector<unsigned char> held;
  fnv_sum checksum;
  std::uint64_t records = 0;
  int first_error = 0;
};

class part_reader {
 public:
  part_reader() = default;
  ~part_reader();
  part_reader(const part_reader&) = delete;
  part_reader& operator=(const part_reader&) = delete;

  // Opens `path` and reads its header. False when it is no part file of
  // this format, with problem() saying why (system_error() is the errno
  // when the file could not be opened at all).
  bool open(const std::string& path, std::size_t buffer_size);
  const part_header& header() const { return head; }
  const std::string& path() const { return name; }

  enum class outcome { record, end, bad };
  // The next task's record; `end` once the trailer is read and checked
  // (tasks() then holds the run's tasks), `bad` with problem() set.
  outcome next(std::uint64_t& task, task_findings& findings);
  std::uint64_t tasks() const { return total_tasks; }
  const std::string& problem() const { return trouble; }
  int system_error() const { return open_errno; }

 private:
  bool get(void* bytes, std::size_t size, bool summed = true);
  bool get_u32(std::uint32_t& value);
  bool get_u64(std::uint64_t& value, bool summed = true);
  bool get_words(std::vector<int>& words, std::uint32_t count);
  bool get_limit_words(limit_paths& limits, std::uint32_t count);
  bool limits_damaged();
  bool fail(const std::string& what);
  bool shapes_fit(const task_findings& findings);

  int fd = -1;
  std::string name;
  part_header head;
  std::vector<unsigned char> buffer;
  std::size_t at = 0;
  std::size_t filled = 0;
  unsigned long long left_in_file = 0;  // bytes not yet taken from the buffer
  fnv_sum checksum;
  std::uint64_t records = 0;
  std::uint64_t expected_task = 0;
  std::uint64_t total_tasks = 0;
  std::string trouble;
  int open_errno = 0;
};

#endif
