/*
 * Gathers part files into a set of readers indexed by part number and serves their records as if
 * this run had searched the tasks itself. open() validates each file to its end, compares the
 * headers and reopens the files from the start; fit() then ties them to the network at hand.
 * fill() deals out records by a running task number shared by its calls, and finish() confirms
 * that both that number and the readers have arrived at the end. Problems found in open(), fit()
 * and finish() are returned to the caller, while one met in fill() ends the process.
 */
#include "netcycles/part_merge.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "netcycles/parallel_search.h"
#include "network/run_files.h"
#include "network/streams.h"

namespace {

const char kPrefix[] = "netcycles-part-";

// Whether `name` is netcycles-part-I-of-N, as part runs name their files.
bool named_as_part(const std::string& name) {
  // Only the whole pattern counts: netcycles-part-2-of-4 is taken, but the same name with anything
  // after the 4 is not. A name shorter than the prefix compares unequal, and `at` never passes the
  // end of the name, so the compare calls stay in range.
  const std::string prefix = kPrefix;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  std::size_t at = prefix.size();
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    return at > from;
  };
  if (!digits() || name.compare(at, 4, "-of-") != 0) return false;
  at += 4;
  return digits() && at == name.size();
}

// Words the bound as the option a user would give, for the message about parts searched
// differently.
std::string search_bound(const part_header& header) {
  if (header.limit_lines != 0) return "without --max-length";
  return "with --max-length " + std::to_string(header.path_limit);
}

// Standard output is flushed first so that the message comes after earlier output when both go to
// the same place.
void say(const std::string& what) {
  std::cout.flush();
  std::cerr << PROGRAM_NAME << ": " << what << "\n";
}

// Room for as many open part files as a run may have.
void allow_open_files(std::size_t count) {
  struct rlimit limit {};
  // The extra 64 leave room for descriptors other than the parts. A limit that is already high
  // enough is left alone.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= count + 64) return;
  // An unprivileged process cannot go above the hard limit. If that is too low, or the call fails,
  // opening a part reports it later.
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, count + 64);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Shares 64 MiB among the readers, within 16 KiB to 1 MiB each: 4 parts get 1 MiB, 1024 parts get
// 64 KiB. Above 4096 parts the lower bound holds and the total grows past 64 MiB. The inner max
// avoids a division by zero.
std::size_t buffer_size_for(std::size_t count) {
  const std::size_t share = (std::size_t{64} << 20) / std::max<std::size_t>(count, 1);
  return std::max<std::size_t>(std::size_t{16} << 10, std::min<std::size_t>(share, 1u << 20));
}

}  // namespace

std::string part_file_name(std::uint32_t part, std::uint32_t parts) {
  return kPrefix + std::to_string(part) + "-of-" + std::to_string(parts);
}

int part_set::take_path(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    say("cannot open " + path + ": " + std::strerror(errno));
    return 2;
  }
  if (!S_ISDIR(info.st_mode)) {
    files.push_back(path);
    return 0;
  }
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) {
    say("cannot open " + path + ": " + std::strerror(errno));
    return 2;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory))
    if (named_as_part(entry->d_name)) names.push_back(entry->d_name);
  ::closedir(directory);
  // readdir() gives no fixed order; sorting makes it repeatable which file is checked first and
  // named in messages. The order is by text, so part 10 comes before part 2, which does no harm as
  // parts are placed by their headers.
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    say("no part file (" + std::string(kPrefix) + "I-of-N) in " + path);
    return 1;
  }
  for (const std::string& name : names) files.push_back(path_in(path, name));
  return 0;
}

// Works in stages: collect the names, check each file alone, check them against each other, look
// for gaps, reopen. `paths` must have at least one entry, because the first file checked sets the
// values the others are compared with.
int part_set::open(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (path.empty()) {
      say("option '--merge' needs a part file or a directory");
      return 2;
    }
    const int status = take_path(path);
    if (status != 0) return status;
  }
  // Needed because the readers stay open side by side, both while checking and during the merge.
  allow_open_files(files.size());
  const std::size_t buffer_size = buffer_size_for(files.size());
  // Stands for this run's build and options only. Its part numbers, points and network are
  // placeholders and are not compared; the network is left to fit().
  const part_header here = this_run_header(1, 1, 0, 0);
  std::vector<const part_reader*> first_of;
  std::vector<std::unique_ptr<part_reader>> checked;
  for (const std::string& file : files) {
    std::unique_ptr<part_reader> part(new part_reader);
    if (!part->open(file, buffer_size)) {
      if (part->system_error() != 0) {
        say("cannot open " + file + ": " + std::strerror(part->system_error()));
        return 2;
      }
      say(file + " " + part->problem());
      return 1;
    }
    const part_header& h = part->header();
    if (h.program_version != here.program_version) {
      say(file + " was made by netcycles " + h.program_version + "; this is netcycles " +
          here.program_version);
      return 1;
    }
    if (h.max_length != here.max_length) {
      say(file + " was made by a netcycles built for cycles of up to " +
          std::to_string(h.max_length) + " points; this one counts up to " +
          std::to_string(here.max_length));
      return 1;
    }
    if (h.path_limit != here.path_limit || h.limit_lines != here.limit_lines) {
      say(file + " was searched " + search_bound(h) + "; this merge runs " + search_bound(here));
      return 1;
    }
    // Read through: a truncated or damaged file is told before the run
    // writes anything.
    std::uint64_t task = 0;
    task_findings findings;
    part_reader::outcome read;
    // The findings are not used here. Reading on to the trailer is what makes next() check each
    // record, the counts and the checksum.
    while ((read = part->next(task, findings)) == part_reader::outcome::record) {
    }
    if (read == part_reader::outcome::bad) {
      say(file + " " + part->problem());
      return 1;
    }
    checked.push_back(std::move(part));
  }
  const part_reader& first = *checked.front();
  header = first.header();
  tasks = first.tasks();
  parts.resize(header.parts);
  for (std::unique_ptr<part_reader>& part : checked) {
    const part_header& h = part->header();
    if (h.parts != header.parts) {
      say(part->path() + " is part " + std::to_string(h.part) + " of " + std::to_string(h.parts) +
          ", but " + first.path() + " is part " + std::to_string(header.part) + " of " +
          std::to_string(header.parts));
      return 1;
    }
    if (h.network != header.network || h.points != header.points || part->tasks() != tasks) {
      say(part->path() + " and " + first.path() + " are parts of different networks");
      return 1;
    }
    // In range, as the reader has checked that the part number lies from 1 to `parts`, and `parts`
    // was just found equal to the size of this vector.
    std::unique_ptr<part_reader>& place = parts[h.part - 1];
    if (place != nullptr) {
      say("part " + std::to_string(h.part) + " of " + std::to_string(h.parts) +
          " is given twice: " + place->path() + " and " + part->path());
      return 1;
    }
    place = std::move(part);
  }
  std::size_t missing = 0;
  std::uint32_t first_missing = 0;
  // Counts down so that the last one noted is the lowest. With parts 2 and 4 of 5 absent, it notes
  // 4, then 2, and the message names part 2 and says that 2 are missing.
  for (std::uint32_t k = header.parts; k-- > 0;)
    if (parts[k] == nullptr) {
      ++missing;
      first_missing = k + 1;
    }
  if (missing > 0) {
    const std::string total = std::to_string(header.parts);
    say("part " + std::to_string(first_missing) + " of " + total + " is missing (" +
        part_file_name(first_missing, header.parts) + ")" +
        (missing > 1 ? "; " + std::to_string(missing) + " of the " + total + " parts are" : ""));
    return 1;
  }
  // Read again from the start, as the run's findings.
  for (std::unique_ptr<part_reader>& part : parts) {
    // A copy, because reset() destroys the reader that owns the name.
    const std::string path = part->path();
    part.reset(new part_reader);
    if (!part->open(path, buffer_size)) {
      say(path + " " + part->problem());
      return 1;
    }
  }
  return 0;
}

// Call only after open() has returned 0, since it needs the common header and the first part's
// path.
bool part_set::fit(std::uint64_t fingerprint, int points, const std::string& network) const {
  if (fingerprint == header.network && points == header.points) return true;
  const std::string& part = parts.front()->path();
  say(part + " was made from another network than " + network + " (" +
      (points == header.points
           ? "other names or links"
           : "of " + std::to_string(header.points) + " points, not " + std::to_string(points)) +
      ")");
  return false;
}

// The first argument is not used: tasks are numbered on from the last call, so calls must come in
// the order of the run's tasks, with one element a task.
void part_set::fill(int, std::vector<task_findings>& findings) {
  used = true;
  for (task_findings& task : findings) {
    const std::uint64_t number = next_task++;
    part_reader& part = *parts[number % header.parts];
    std::uint64_t read_number = 0;
    switch (part.next(read_number, task)) {
      case part_reader::outcome::record:
        break;
      case part_reader::outcome::end:
        // fail() does not return, so this case does not run on into the next.
        fail(part, "ends before task " + std::to_string(number) + " of this run");
      case part_reader::outcome::bad:
        fail(part, part.problem());
    }
  }
}

// A set that never served a record has nothing to confirm.
bool part_set::finish() {
  if (!used) return true;
  if (next_task != tasks) {
    say("the parts hold " + std::to_string(tasks) + " tasks, but this run has " +
        std::to_string(next_task));
    return false;
  }
  for (const std::unique_ptr<part_reader>& part : parts) {
    std::uint64_t number = 0;
    task_findings left;
    // Having given out its last task, each reader must be right at its trailer. Reading that
    // repeats the checksum and count checks on the second pass, so a file changed since open() is
    // noticed. If a record comes instead, no problem is set and the message says so.
    if (part->next(number, left) != part_reader::outcome::end) {
      say(part->path() +
          (part->problem().empty() ? " holds tasks past this run's last" : " " + part->problem()));
      return false;
    }
  }
  return true;
}

void part_set::fail(const part_reader& part, const std::string& what) {
  // Comes before std::exit(), which runs exit handlers and destroys static objects.
  halt_search_threads();
  say(part.path() + " " + what + "; the output files are not a result");
  std::exit(1);
}
