// netcycles: finds every chordless cycle of 3 to 1000 points, prints their
// size distribution and writes the physical length of each.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "netcycles/begin_lines_ahead.h"
#include "netcycles/cycle_search.h"
#include "netcycles/cycle_table.h"
#include "netcycles/network_fingerprint.h"
#include "netcycles/output_names.h"
#include "netcycles/parameters.h"
#include "netcycles/part_merge.h"
#include "netcycles/part_run.h"
#include "netcycles/run_summary.h"
#include "network/count_text.h"
#include "network/initial_report.h"
#include "network/input_file.h"
#include "network/interrupts.h"
#include "network/output_buffering.h"
#include "network/output_file.h"
#include "network/points.h"
#include "network/progress_line.h"
#include "network/reader.h"
#include "network/run_start.h"
#include "network/spool_file.h"
#include "network/stdin_buffer.h"
#include "network/streams.h"
#include "setlib/listing.h"

extern const char* const PROGRAM_NAME = "netcycles";

// Opened by main once the command line has been checked, in this order.
output_file trace;
output_file lengths;
std::ifstream parameters;

namespace {

const program_usage kUsage{
    "netcycles",
    "Find every chordless cycle of 3 to 1000 points of the network in FILE (standard\n"
    "input when FILE is absent or -), print their size distribution, and write the\n"
    "physical length of each to CYCLE_LENGTHS and a log of the run to TRACE.",
    {{"directory", 'C', "DIR", "read PARAMETERS from DIR and write the output files there"},
     {"parameters", 0, "FILE", "read the seven parameters from FILE instead of PARAMETERS"},
     {"max-length", 0, "K", "count only the cycles of at most K points (3 to 1000)"},
     {"cycles", 0, "FILE", "write the cycles, in ring order, to FILE (CSV)"},
     {"summary", 0, "FILE", "write a summary of the run to FILE (JSON)"},
     {"threads", 0, "N",
      "search on N threads (0: every core this run may\n"
      "use); the output is that of one thread"},
     {"part", 0, "I/N",
      "search only the I-th of N shares of the work and\n"
      "write it to netcycles-part-I-of-N, for --merge"},
     {"merge", 0, "PART",
      "take the search from the part files PART (a file\n"
      "or a directory of them; may be given again) and\n"
      "write what one run would"},
     {"line-buffered", 0, nullptr, "write every line at once, one write a line"}},
    "The network is pairs of names, one pair a link, ended by a pair whose first name\n"
    "begins with #. TRACE and CYCLE_LENGTHS are written in the working directory (or\n"
    "DIR), replacing files of the same names.\n"
    "\n"
    "Exit status: 0 done; 1 a file could not be read or written, the network is too\n"
    "large, or memory ran out; 2 a bad command line, or an input that is also an\n"
    "output; 128+N stopped by signal N.\n"};

constexpr int kMostThreads = 1024;

int usable_cores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return std::max(1, CPU_COUNT(&cores));
}

enum class stage { reading, searching, done };
stage current_stage = stage::reading;

// The measurement lines of the start points measured so far, which TRACE
// gets after its search lines.
spool_file measurements;
int length[MAX_LENGTH + 1];
// The outputs that --cycles and --summary ask for.
cycle_table table;
run_summary summary;

progress_line status_line;

std::string start_points_measured() {
  return grouped(PROGRESS.start_points_measured) + " of " + grouped(POINTS_READ) + " start points";
}

std::string status_text() {
  struct stat info {};
  const long long trace_size = ::fstat(trace.descriptor(), &info) == 0 ? info.st_size : 0;
  return std::string(PROGRAM_NAME) + ": " + start_points_measured() + ", " +
         grouped(PROGRESS.cycles_measured) + " cycles kept, " + trace.file_name() + " " +
         size_text(trace_size);
}

void print_distribution(const std::string& heading) {
  int largest = MAX_LENGTH;
  while (largest > 0 && length[largest] == 0) --largest;
  std::cout << "\n" << heading << "\n";
  for (int k = 1; k <= largest; ++k)
    std::cout << "length[" << k << "] = " << length[k] << std::endl;
}

// A run cut short keeps the start points measured in full: their lengths
// are in CYCLE_LENGTHS already, their TRACE lines follow, and the
// distribution of those alone is printed as what it is.
std::string keep_whole_start_points(const std::string& why) {
  BEGIN_LINES_AHEAD.cut_to_due(trace);
  measurements.append_to(trace);
  if (summary.wanted())
    summary.write(false, why.c_str(), PROGRESS.start_points_measured, length, MAX_LENGTH + 1);
  print_distribution("Cycle length distribution (partial: " + why + " after " +
                     start_points_measured() + ");");
  const long long cycles = PROGRESS.cycles_measured;
  const std::string held = cycles == 0   ? "no cycle"
                           : cycles == 1 ? "the one cycle found from them"
                                         : "the " + grouped(cycles) + " cycles found from them";
  return lengths.file_name() + " and " + trace.file_name() + " hold " + held;
}

std::string files_so_far() {
  halt_search_threads();
  status_line.finish();
  switch (current_stage) {
    case stage::reading:
      return "while reading the network; " + trace.file_name() + " and " + lengths.file_name() +
             " are empty";
    case stage::searching: {
      const std::string kept = keep_whole_start_points("interrupted");
      return "after " + start_points_measured() + "; " + kept;
    }
    case stage::done:
      break;
  }
  return "while printing the distribution; " + lengths.file_name() + " and " + trace.file_name() +
         " are complete";
}

void report_out_of_memory() {
  halt_search_threads();
  status_line.finish();
  std::string what;
  switch (current_stage) {
    case stage::reading:
      what = "while reading the network, after " + grouped(POINTS_READ) + " points";
      break;
    case stage::searching: {
      const std::string kept = keep_whole_start_points("out of memory");
      what = "in the search, after " + start_points_measured() + "; " + kept;
      break;
    }
    case stage::done:
      what = "while printing the distribution";
      break;
  }
  std::cerr << PROGRAM_NAME << ": out of memory " << what << "\n";
}

// A temporary file of the paths cut at the limit, which a search on threads
// keeps until their lines are written, could not be made or written.
void report_spill_failure(const limit_spill_failure& failure) {
  halt_search_threads();
  status_line.finish();
  const std::string dir = LIMIT_SPILL_DIRECTORY.empty() ? "." : LIMIT_SPILL_DIRECTORY;
  std::cerr << PROGRAM_NAME << ": cannot keep the paths cut at the limit in a temporary file in "
            << dir << ": " << std::strerror(failure.error) << "; " << trace.file_name()
            << " is incomplete\n";
}

// The parameter file named on the command line must exist; PARAMETERS in
// the run's directory may be missing, which the reading reports.
bool open_parameters(const run_start& run, input_source& source) {
  const bool named = run.args.has("parameters");
  PARAMETERS_FILE_NAME =
      named ? run.args.value("parameters") : path_in(run.directory, "PARAMETERS");
  const int fd = ::open(PARAMETERS_FILE_NAME.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && named) {
    std::cerr << PROGRAM_NAME << ": cannot open " << PARAMETERS_FILE_NAME << ": "
              << std::strerror(errno) << "\n";
    return false;
  }
  source = {fd, PARAMETERS_FILE_NAME};
  return true;
}

// The table and the summary go where their options say, relative to the
// working directory; neither may be TRACE, CYCLE_LENGTHS or the other.
// Adds them to `outputs`.
bool extra_outputs_apart(const program_usage& usage, const command_line& args,
                         std::vector<std::string>& outputs) {
  for (const char* option : {"cycles", "summary"}) {
    if (!args.has(option)) continue;
    const std::string& path = args.value(option);
    if (path.empty()) {
      usage_error(usage, std::string("option '--") + option + "' needs a file name");
      return false;
    }
    for (const std::string& other : outputs)
      if (same_output_file(path, other)) {
        usage_error(usage, std::string("option '--") + option + "' names " + other +
                               ", which this run writes already");
        return false;
      }
    outputs.push_back(path);
  }
  return true;
}

void open_extra_outputs(const command_line& args) {
  if (args.has("cycles")) {
    table.open(args.value("cycles"));
    require_open(table.file());
    CYCLE_TABLE = &table;
  }
  if (args.has("summary")) {
    summary.open(args.value("summary"));
    require_open(summary.file());
    summary.note_bound(PATH_LIMIT);
  }
}

// Empties TRACE and CYCLE_LENGTHS, or creates them, with the files that
// the options ask for.
void open_run_files(const run_start& run) {
  trace.open(path_in(run.directory, "TRACE"));
  require_open(trace);
  lengths.open(path_in(run.directory, "CYCLE_LENGTHS"));
  require_open(lengths);
  open_extra_outputs(run.args);
  measurements.create(run.directory, trace.file_name());
  LIMIT_SPILL_DIRECTORY = run.directory;
  parameters = open_input_file(PARAMETERS_FILE_NAME.c_str());
}

// --max-length K bounds the paths at K points instead of MAX_LENGTH, and
// writes no limit lines.
bool take_ring_size_bound(const command_line& args) {
  if (!args.has("max-length")) return true;
  long bound = 0;
  if (!parse_bounded_int(args.value("max-length"), 3, MAX_LENGTH, bound)) {
    usage_error(kUsage, "option '--max-length' needs a whole number from 3 to " +
                            std::to_string(MAX_LENGTH) + ", not '" + args.value("max-length") +
                            "'");
    return false;
  }
  PATH_LIMIT = static_cast<int>(bound);
  LIMIT_LINES = false;
  return true;
}

// --threads N: N threads search side by side; 0 takes as many as the
// cores that this process may run on.
bool take_thread_count(const command_line& args) {
  if (!args.has("threads")) return true;
  long count = 0;
  if (!parse_bounded_int(args.value("threads"), 0, kMostThreads, count)) {
    usage_error(kUsage, "option '--threads' needs a whole number from 0 to " +
                            std::to_string(kMostThreads) + ", not '" + args.value("threads") + "'");
    return false;
  }
  SEARCH_THREADS = count == 0 ? usable_cores() : static_cast<int>(count);
  return true;
}

// The cycles that a run could not count, said where a terminal shows it.
void report_paths_cut() {
  const std::string paths = PATHS_CUT == 1 ? "1 path" : grouped(PATHS_CUT) + " paths";
  const std::string larger =
      "cycles of more than " + std::to_string(PATH_LIMIT) + " points are not counted";
  if (!LIMIT_LINES)
    std::cerr << PROGRAM_NAME << ": the search cut " << paths << " that could not close within "
              << PATH_LIMIT << " points: " << larger << "\n";
  else if (PATHS_CUT > 0)
    std::cerr << PROGRAM_NAME << ": warning: " << paths << " reached " << PATH_LIMIT + 1
              << " points and " << (PATHS_CUT == 1 ? "was" : "were") << " cut: " << larger
              << " (see " << trace.file_name() << ")\n";
}

}  // namespace

int main(int argc, char** argv) {
  run_start run = begin_run(argc, argv, kUsage);
  if (run.exit_status >= 0) return run.exit_status;
  PATH_LIMIT = MAX_LENGTH;  // this build's, which a comparison build may set lower
  if (!take_ring_size_bound(run.args)) return 2;
  if (!take_thread_count(run.args)) return 2;
  if (run.args.has("part") && run.args.has("merge"))
    return usage_error(kUsage, "options '--part' and '--merge' do not go together");
  if (run.args.has("part")) return run_part(kUsage, run);
  const bool merging = run.args.has("merge");
  part_set merged;
  if (merging) {
    const int checked = merged.open(run.args.values_of("merge"));
    if (checked != 0) return checked;
  }
  input_source parameter_file;
  if (!open_parameters(run, parameter_file)) return 2;
  std::vector<std::string> outputs{path_in(run.directory, "TRACE"),
                                   path_in(run.directory, "CYCLE_LENGTHS")};
  const bool named_apart = extra_outputs_apart(kUsage, run.args, outputs);
  const bool distinct =
      named_apart && inputs_are_not_outputs(kUsage, {run.network, parameter_file}, outputs);
  if (parameter_file.fd >= 0) ::close(parameter_file.fd);
  if (!distinct) return 2;

  prepare_output(run, report_out_of_memory, files_so_far);
  if (!merging) open_run_files(run);
  hint_if_terminal(kUsage, run.network);

  int status = 0;
  try {
    setlib::setmanager<std::string> manager(0, nullptr);
    PROCESSED_NODES = manager.create_set();
    stdin_buffer input_buffer(run.network.fd, run.network.what);
    std::istream input(&input_buffer);
    get_network<silent_reader>(input, manager);
    if (merging) {
      // The files are touched only once the parts are known to fit.
      if (!merged.fit(network_fingerprint(manager), manager.get_universe_size(), run.network.what))
        return 1;
      open_run_files(run);
      FINDINGS_SOURCE = &merged;
    }
    if (summary.wanted()) summary.note_network(POINTS_READ, count_links(manager));
    current_stage = stage::searching;
    read_parameters();
    print_initial_structure(manager);
    status_line.start(status_text);
    PERIODIC_WORK = [] { status_line.tick(); };
    // Straight into TRACE where its search lines can all be written now.
    const bool ahead = !merging && BEGIN_LINES_AHEAD.write_all(
                                       trace, setlib::indices_of(ALL_POINTS, manager), manager);
    chordless_cycles(ALL_POINTS, length, ahead ? static_cast<std::ostream&>(trace) : measurements,
                     manager);
    PERIODIC_WORK = nullptr;
    if (merging && !merged.finish()) status = 1;
    status_line.finish();
    measurements.append_to(trace);
    current_stage = stage::done;
    print_distribution("Cycle length distribution;");
    report_paths_cut();
    if (summary.wanted() &&
        !summary.write(true, "", PROGRESS.start_points_measured, length, MAX_LENGTH + 1))
      status = 1;
  } catch (const std::bad_alloc&) {
    report_out_of_memory();
    status = 1;
  } catch (const limit_spill_failure& failure) {
    report_spill_failure(failure);
    status = 1;
  }
  if (!flush_and_check(trace)) status = 1;
  if (!flush_and_check(lengths)) status = 1;
  if (CYCLE_TABLE != nullptr && !flush_and_check(table.file())) status = 1;
  if (!measurements.check()) status = 1;
  if (!flush_and_check_standard_output()) status = 1;
  return status;
}
