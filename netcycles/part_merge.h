// The parts of a search split across runs, put together (--merge): every
// part file is read through once and checked before the run writes
// anything, then read again, record by record, as the run's findings.
#ifndef NETCYCLES_PART_MERGE_H
#define NETCYCLES_PART_MERGE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "netcycles/findings_source.h"
#include "netcycles/part_file.h"

// The name of part I of N, in the directory of the run that makes it.
std::string part_file_name(std::uint32_t part, std::uint32_t parts);

class part_set : public findings_source {
 public:
  // Takes the part files at `paths` (files, or directories whose files
  // named as parts are taken) and checks that they are whole and are the
  // N parts of one run, made with this run's search options. On a problem
  // says what is wrong, naming the file, and returns the exit status: 2
  // for a path that cannot be used, 1 for the parts. 0 when they fit.
  int open(const std::vector<std::string>& paths);
  // Whether the parts were made from this network (`fingerprint`, `points`,
  // read from `network`); says so when not.
  bool fit(std::uint64_t fingerprint, int points, const std::string& network) const;
  // Reads the records of s's tasks from the parts. A part that no longer
  // reads as checked ends the run with status 1.
  void fill(int s, std::vector<task_findings>& findings) override;
  // After the merge: whether every part was read to its end, each task
  // taken once; says what is wrong when not.
  bool finish();

 private:
  // Adds the part files at `path`; the exit status on a problem, else 0.
  int take_path(const std::string& path);
  [[noreturn]] void fail(const part_reader& part, const std::string& what);

  std::vector<std::string> files;
  std::vector<std::unique_ptr<part_reader>> parts;  // by I - 1
  part_header header;
  std::uint64_t tasks = 0;
  std::uint64_t next_task = 0;
  bool used = false;
};

#endif
