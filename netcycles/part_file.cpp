/*
 * Turns task findings into a checksummed byte stream and back. On the writing side every field
 * passes through put(), which adds it to the checksum and to a memory block that write_held()
 * empties to the file. On the reading side get() is the one way in: it refills a buffer, keeps the
 * running checksum and counts down the bytes left. Calls go open(), then one record() or next() a
 * task in ascending order, then the trailer, which finish() writes and next() checks. Both sides
 * keep only their first error, so the writer can report it at the end and the reader refuses to go
 * on.
 */
#include "netcycles/part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "netcycles/search_globals.h"

namespace {

const unsigned char kMagic[8] = {0x89, 'N', 'C', 'P', 'A', 'R', 'T', '\n'};
// All bits set. It stands where a record's task number would, so next() can tell the trailer from
// a record by one value.
constexpr std::uint64_t kEndMark = ~std::uint64_t{0};
constexpr std::size_t kWriteBlock = std::size_t{1} << 20;
// Bounds the memory taken for a length read from the file before any checksum could vouch for it.
constexpr std::uint32_t kLongestVersion = 64;

}  // namespace

// Reads the search globals as they are now, so the options must be settled before the call.
part_header this_run_header(std::uint32_t part, std::uint32_t parts, int points,
                            std::uint64_t network) {
  part_header header;
  header.program_version = NET_VERSION;
  header.part = part;
  header.parts = parts;
  header.points = points;
  header.network = network;
  header.path_limit = PATH_LIMIT;
  header.limit_lines = LIMIT_LINES ? 1 : 0;
  header.max_length = MAX_LENGTH;
  return header;
}

// The share holds `part` - 1, then every `parts`-th number. With 10 tasks, part 3 of 4 has tasks 2
// and 6: (10 - 3) / 4 + 1 = 2. The comparison keeps the unsigned subtraction from wrapping when
// there are fewer tasks than `part`; such a share is empty.
std::uint64_t tasks_in_share(std::uint64_t tasks, std::uint32_t part, std::uint32_t parts) {
  return tasks >= part ? (tasks - part) / parts + 1 : 0;
}

// Acts only when finish() was not reached. Bytes still held are dropped, so an abandoned file
// lacks its trailer and the reader refuses it.
part_writer::~part_writer() {
  if (fd >= 0) ::close(fd);
}

// The order and widths of the fields must match part_reader::open(). True means only that the file
// was created: the header is still in memory, and a failed write shows up in finish().
bool part_writer::open(const std::string& path, const part_header& header) {
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    first_error = errno;
    return false;
  }
  checksum = fnv_sum();
  put(kMagic, sizeof kMagic);
  put_u32(kPartFormatVersion);
  put_u32(static_cast<std::uint32_t>(header.program_version.size()));
  put(header.program_version.data(), header.program_version.size());
  put_u32(header.part);
  put_u32(header.parts);
  put_u32(static_cast<std::uint32_t>(header.points));
  put_u64(header.network);
  put_u32(static_cast<std::uint32_t>(header.path_limit));
  put_u32(static_cast<std::uint32_t>(header.limit_lines));
  put_u32(static_cast<std::uint32_t>(header.max_length));
  return true;
}

void part_writer::record(std::uint64_t task, const task_findings& findings) {
  // Counts are 32 bits wide in the file.
  if (findings.limits.words() > 0xffffffffu || findings.offers.size() > 0xffffffffu) {
    // Skipping the record is enough to fail the run: with the error set, write_held() writes
    // nothing more and finish() returns false.
    if (first_error == 0) first_error = EFBIG;
    return;
  }
  // Both word counts come before the words, so the reader can check them against the bytes left
  // before it reads on.
  put_u64(task);
  put_u64(static_cast<std::uint64_t>(findings.cuts));
  put_u32(static_cast<std::uint32_t>(findings.offers.size()));
  put_u32(static_cast<std::uint32_t>(findings.limits.words()));
  put_words(findings.offers);
  findings.limits.for_each_piece([&](const int* words, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) put_u32(static_cast<std::uint32_t>(words[k]));
    // Emptied between pieces, so that a task with many limit paths is not gathered in memory
    // whole.
    if (held.size() >= kWriteBlock) write_held();
  });
  ++records;
  if (held.size() >= kWriteBlock) write_held();
}

// Must be called once after a successful open(), also when a record failed, since it reports the
// first error of all the steps before it.
bool part_writer::finish(std::uint64_t tasks) {
  put_u64(kEndMark);
  put_u64(tasks);
  put_u64(records);
  // Taken before the sum itself is put, because put() adds whatever it is given to the checksum.
  const std::uint64_t sum = checksum.value();
  put_u64(sum);
  write_held();
  // close() can be the first to report a failed write. The descriptor is given up either way, so
  // that the destructor does not close it again.
  if (::close(fd) != 0 && first_error == 0) first_error = errno;
  fd = -1;
  return first_error == 0;
}

void part_writer::put(const void* bytes, std::size_t size) {
  const unsigned char* from = static_cast<const unsigned char*>(bytes);
  checksum.add_bytes(from, size);
  held.insert(held.end(), from, from + size);
}

// Lowest byte first by shifting, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
void part_writer::put_u32(std::uint32_t value) {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  put(bytes, sizeof bytes);
}

void part_writer::put_u64(std::uint64_t value) {
  put_u32(static_cast<std::uint32_t>(value));
  put_u32(static_cast<std::uint32_t>(value >> 32));
}

void part_writer::put_words(const std::vector<int>& words) {
  for (const int word : words) put_u32(static_cast<std::uint32_t>(word));
}

// write() may take only part of the block, so the loop goes on from `done`. An interrupted call is
// repeated; any other error ends the loop and stays in `first_error`. The block is cleared even
// then, which keeps memory bounded while the search runs on.
void part_writer::write_held() {
  std::size_t done = 0;
  while (done < held.size() && first_error == 0) {
    const ssize_t written = ::write(fd, held.data() + done, held.size() - done);
    if (written < 0) {
      if (errno != EINTR) first_error = errno;
      continue;
    }
    done += static_cast<std::size_t>(written);
  }
  held.clear();
}

part_reader::~part_reader() {
  if (fd >= 0) ::close(fd);
}

// Keeps the first message, as later failures tend to follow from it. Returns false so that callers
// can return its result directly.
bool part_reader::fail(const std::string& what) {
  if (trouble.empty()) trouble = what;
  return false;
}

bool part_reader::open(const std::string& path, std::size_t buffer_size) {
  name = path;
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    open_errno = errno;
    return fail(std::string("cannot open it: ") + std::strerror(open_errno));
  }
  // Opening a directory for reading succeeds, so it has to be told apart here.
  if (S_ISDIR(info.st_mode)) {
    open_errno = EISDIR;
    return fail(std::string("cannot open it: ") + std::strerror(open_errno));
  }
  // The size at opening bounds everything read afterwards: get() and the word counts are checked
  // against it.
  left_in_file = static_cast<unsigned long long>(info.st_size);
  buffer.resize(buffer_size);
  checksum = fnv_sum();
  unsigned char magic[sizeof kMagic];
  std::uint32_t version = 0;
  if (!get(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) {
    // For a file shorter than the magic, get() has already noted a truncation. That is cleared,
    // since fail() would otherwise keep it over the message that fits.
    trouble.clear();
    return fail("is not a part file of netcycles");
  }
  if (!get_u32(version)) return false;
  // Checked before the other fields, whose layout depends on the format.
  if (version != kPartFormatVersion)
    return fail("is in part format " + std::to_string(version) + "; this netcycles reads format " +
                std::to_string(kPartFormatVersion));
  std::uint32_t version_size = 0;
  if (!get_u32(version_size)) return false;
  if (version_size > kLongestVersion) return fail("is damaged: its header is not whole");
  head.program_version.resize(version_size);
  if (!get(&head.program_version[0], version_size)) return false;
  std::uint32_t points = 0;
  std::uint32_t path_limit = 0;
  std::uint32_t limit_lines = 0;
  std::uint32_t max_length = 0;
  if (!get_u32(head.part) || !get_u32(head.parts) || !get_u32(points) || !get_u64(head.network) ||
      !get_u32(path_limit) || !get_u32(limit_lines) || !get_u32(max_length))
    return false;
  head.points = static_cast<std::int32_t>(points);
  head.path_limit = static_cast<std::int32_t>(path_limit);
  head.limit_lines = static_cast<std::int32_t>(limit_lines);
  head.max_length = static_cast<std::int32_t>(max_length);
  // Later code relies on these ranges: `parts` is a divisor and the step between tasks, `part` - 1
  // is an index, and the path limit bounds each path's size. A stored value too large for an int
  // turns up negative here and is refused too.
  if (head.parts == 0 || head.part == 0 || head.part > head.parts || head.points < 0 ||
      head.max_length < 3 || head.path_limit < 2 || head.path_limit > head.max_length)
    return fail("is damaged: its header does not hold together");
  expected_task = head.part - 1;
  return true;
}

// Once a problem is set, each further call returns `bad`. Do not call it again after `end`: no
// bytes are left, so that would be reported as a truncation.
part_reader::outcome part_reader::next(std::uint64_t& task, task_findings& findings) {
  if (!trouble.empty()) return outcome::bad;
  if (!get_u64(task)) return outcome::bad;
  if (task == kEndMark) {
    std::uint64_t counted = 0;
    std::uint64_t sum = 0;
    if (!get_u64(total_tasks) || !get_u64(counted)) return outcome::bad;
    // The sum so far covers all bytes before the stored one, which is then read without being
    // added.
    const std::uint64_t summed = checksum.value();
    if (!get_u64(sum, false)) return outcome::bad;
    if (sum != summed) return fail("is damaged: its checksum does not match"), outcome::bad;
    // Two checks: the records read against the trailer's count, and against the share that the
    // run's total gives this part.
    if (counted != records || tasks_in_share(total_tasks, head.part, head.parts) != records)
      return fail("is damaged: its records do not add up"), outcome::bad;
    if (left_in_file != 0) return fail("has bytes after its end"), outcome::bad;
    return outcome::end;
  }
  // Part 2 of 3 must bring tasks 1, 4, 7 and so on, so a lost, repeated or misplaced record is
  // found at once.
  if (task != expected_task)
    return fail("is damaged: task " + std::to_string(task) + " where task " +
                std::to_string(expected_task) + " was due"),
           outcome::bad;
  std::uint64_t cuts = 0;
  std::uint32_t offer_words = 0;
  std::uint32_t limit_words = 0;
  if (!get_u64(cuts) || !get_u32(offer_words) || !get_u32(limit_words)) return outcome::bad;
  // Keeps the conversion to long long from turning negative.
  if (cuts > (std::uint64_t{1} << 62)) return fail("is damaged: a task's record"), outcome::bad;
  findings.cuts = static_cast<long long>(cuts);
  if (!get_words(findings.offers, offer_words) || !get_limit_words(findings.limits, limit_words))
    return outcome::bad;
  // Covers the closed paths only; get_limit_words() has checked the limit paths while reading.
  // `expected_task` moves on afterwards, so messages name the current task.
  if (!shapes_fit(findings)) return outcome::bad;
  ++records;
  expected_task += head.parts;
  return outcome::record;
}

// Closed paths: size (3 up to the path limit), chord flag, points; limit
// paths: size (up to one past the limit), points. Every point in range.
bool part_reader::shapes_fit(const task_findings& findings) {
  // Walks the words path by path, checking that enough are left before reading them. With a path
  // limit of 5 and at least 5 points, 3 1 0 4 2 passes: size 3, chord flag 1, points 0, 4 and 2.
  const auto fits = [&](const std::vector<int>& words, int flags, int lowest, int highest) {
    for (std::size_t k = 0; k < words.size();) {
      if (words.size() - k < static_cast<std::size_t>(1 + flags)) return false;
      const int size = words[k];
      if (size < lowest || size > highest) return false;
      if (flags == 1 && words[k + 1] != 0 && words[k + 1] != 1) return false;
      k += static_cast<std::size_t>(1 + flags);
      if (words.size() - k < static_cast<std::size_t>(size)) return false;
      for (int p = 0; p < size; ++p, ++k)
        if (words[k] < 0 || words[k] >= head.points) return false;
    }
    return true;
  };
  if (fits(findings.offers, 1, 3, head.path_limit)) return true;
  return fail("is damaged: the record of task " + std::to_string(expected_task) +
              " does not hold together");
}

// Fills `bytes` completely or fails. A field may straddle two buffer loads, so it is copied in as
// many steps as needed, and the buffer is refilled only once it is used up. `summed` is false just
// for the stored checksum.
bool part_reader::get(void* bytes, std::size_t size, bool summed) {
  unsigned char* to = static_cast<unsigned char*>(bytes);
  if (size > left_in_file) return fail("is truncated: it ends before its trailer");
  while (size > 0) {
    if (at == filled) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
      // The file has become shorter since its size was taken.
      if (got == 0) return fail("is truncated: it ends before its trailer");
      at = 0;
      filled = static_cast<std::size_t>(got);
    }
    const std::size_t take = std::min(size, filled - at);
    if (summed) checksum.add_bytes(buffer.data() + at, take);
    std::memcpy(to, buffer.data() + at, take);
    to += take;
    at += take;
    size -= take;
    left_in_file -= take;
  }
  return true;
}

bool part_reader::get_u32(std::uint32_t& value) {
  unsigned char bytes[4];
  if (!get(bytes, sizeof bytes)) return false;
  value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
          static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return true;
}

// Starts from the highest byte, the last one stored, which undoes the low half first order of
// put_u64().
bool part_reader::get_u64(std::uint64_t& value, bool summed) {
  unsigned char bytes[8];
  if (!get(bytes, sizeof bytes, summed)) return false;
  value = 0;
  for (int k = 7; k >= 0; --k) value = value << 8 | bytes[k];
  return true;
}

// Limit paths are read a piece at a time, checked as they come (size up
// to one past the limit, every point in range), into a store that may
// spill them to a temporary file.
bool part_reader::get_limit_words(limit_paths& limits, std::uint32_t count) {
  if (count > left_in_file / 4) return fail("is truncated: it ends before its trailer");
  std::vector<int> piece;
  // Kept across pieces, since a path may begin in one and end in the next. For the words 2 5 6 1 3
  // it goes to 2, 1, 0 and back to -1, then to 1 and back again: two paths.
  long long wanted = -1;  // points still due of the current path; -1: its size is due
  for (std::uint32_t left = count; left > 0;) {
    const std::uint32_t size = std::min<std::uint32_t>(left, 1u << 16);
    piece.resize(size);
    for (std::uint32_t k = 0; k < size; ++k) {
      std::uint32_t word = 0;
      if (!get_u32(word)) return false;
      const int value = static_cast<int>(word);
      if (wanted < 0) {
        if (value < 1 || value > head.path_limit + 1) return limits_damaged();
        wanted = value;
      } else {
        if (value < 0 || value >= head.points) return limits_damaged();
        --wanted;
      }
      if (wanted == 0) wanted = -1;
      piece[k] = value;
    }
    limits.add(piece.data(), piece.size());
    left -= size;
  }
  // Words that run out in the middle of a path are damage as well.
  return wanted < 0 || limits_damaged();
}

bool part_reader::limits_damaged() {
  return fail("is damaged: the record of task " + std::to_string(expected_task) +
              " does not hold together");
}

bool part_reader::get_words(std::vector<int>& words, std::uint32_t count) {
  // A damaged count must not ask for more memory than the file could fill.
  if (count > left_in_file / 4) return fail("is truncated: it ends before its trailer");
  words.resize(count);
  for (std::uint32_t k = 0; k < count; ++k) {
    std::uint32_t word = 0;
    if (!get_u32(word)) return false;
    words[k] = static_cast<int>(word);
  }
  return true;
}
