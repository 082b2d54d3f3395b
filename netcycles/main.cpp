// netcycles: finds every chordless cycle of 3 to 1000 points, prints their
// size distribution and writes the physical length of each.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <string>

#include "netcycles/cycle_search.h"
#include "netcycles/parameters.h"
#include "network/initial_report.h"
#include "network/input_file.h"
#include "network/interrupts.h"
#include "network/output_buffering.h"
#include "network/output_file.h"
#include "network/points.h"
#include "network/reader.h"
#include "network/run_start.h"
#include "network/stdin_buffer.h"
#include "network/streams.h"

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
     {"line-buffered", 0, nullptr, "write every line at once, one write a line"}},
    "The network is pairs of names, one pair a link, ended by a pair whose first name\n"
    "begins with #. TRACE and CYCLE_LENGTHS are written in the working directory (or\n"
    "DIR), replacing files of the same names.\n"
    "\n"
    "Exit status: 0 done; 1 a file could not be read or written, the network is too\n"
    "large, or memory ran out; 2 a bad command line, or an input that is also an\n"
    "output; 128+N stopped by signal N.\n"};

enum class stage { reading, searching, census, done };
stage current_stage = stage::reading;

std::string start_points_done() {
  const int done = PROGRESS.start_points_begun > 0 ? PROGRESS.start_points_begun - 1 : 0;
  return grouped(done) + " of " + grouped(POINTS_READ) + " start points";
}

std::string files_so_far() {
  if (current_stage == stage::searching && PROGRESS.census_started) current_stage = stage::census;
  trace.flush();
  lengths.flush();
  std::cout.flush();
  switch (current_stage) {
    case stage::reading:
      return "while reading the network; " + trace.file_name() + " and " + lengths.file_name() +
             " are empty";
    case stage::searching:
      return "after " + start_points_done() + ", before any cycle was measured; " +
             lengths.file_name() + " is empty";
    case stage::census:
      return "while measuring the cycles, after " + grouped(PROGRESS.cycles_measured) + "; " +
             lengths.file_name() + " and " + trace.file_name() + " hold those cycles";
    case stage::done: break;
  }
  return "while printing the distribution; " + lengths.file_name() + " and " + trace.file_name() +
         " are complete";
}

std::string where_memory_ran_out() {
  if (current_stage == stage::searching && PROGRESS.census_started) current_stage = stage::census;
  switch (current_stage) {
    case stage::reading: return "while reading the network, after " + grouped(POINTS_READ) + " points";
    case stage::searching: return "in the search, after " + start_points_done();
    case stage::census: return "while measuring the cycles, after " + grouped(PROGRESS.cycles_measured);
    case stage::done: break;
  }
  return "while printing the distribution";
}

// The parameter file named on the command line must exist; PARAMETERS in
// the run's directory may be missing, which the reading reports.
bool open_parameters(const run_start& run, input_source& source) {
  const bool named = run.args.has("parameters");
  PARAMETERS_FILE_NAME = named ? run.args.value("parameters") : path_in(run.directory, "PARAMETERS");
  const int fd = ::open(PARAMETERS_FILE_NAME.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && named) {
    std::cerr << PROGRAM_NAME << ": cannot open " << PARAMETERS_FILE_NAME << ": "
              << std::strerror(errno) << "\n";
    return false;
  }
  source = {fd, PARAMETERS_FILE_NAME};
  return true;
}

void report_out_of_memory() {
  std::cout.flush();
  std::cerr << PROGRAM_NAME << ": out of memory " << where_memory_ran_out() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  run_start run = begin_run(argc, argv, kUsage);
  if (run.exit_status >= 0) return run.exit_status;
  input_source parameter_file;
  if (!open_parameters(run, parameter_file)) return 2;
  const std::string trace_path = path_in(run.directory, "TRACE");
  const std::string lengths_path = path_in(run.directory, "CYCLE_LENGTHS");
  const bool distinct = inputs_are_not_outputs(kUsage, {run.network, parameter_file},
                                               {trace_path, lengths_path});
  if (parameter_file.fd >= 0) ::close(parameter_file.fd);
  if (!distinct) return 2;

  setlib::detail::out_of_memory_report = report_out_of_memory;
  install_stop_handlers();
  set_stop_report(files_so_far);
  set_output_buffering(run.args.has("line-buffered") ? output_buffering::lines
                                                     : output_buffering::blocks);
  check_standard_output();
  trace.open(trace_path);
  require_open(trace);
  lengths.open(lengths_path);
  require_open(lengths);
  parameters = open_input_file(PARAMETERS_FILE_NAME.c_str());
  hint_if_terminal(kUsage, run.network);

  int status = 0;
  try {
    setlib::setmanager<std::string> manager(0, nullptr);
    PROCESSED_NODES = manager.create_set();
    stdin_buffer input_buffer(run.network.fd, run.network.what);
    std::istream input(&input_buffer);
    get_network<silent_reader>(input, manager);
    current_stage = stage::searching;
    read_parameters();
    print_initial_structure(manager);
    static int length[MAX_LENGTH + 1];
    for (int& count : length) count = 0;
    const int largest = chordless_cycles(ALL_POINTS, length, manager);
    current_stage = stage::done;
    std::cout << "\nCycle length distribution;\n";
    for (int k = 1; k <= largest; ++k)
      std::cout << "length[" << k << "] = " << length[k] << std::endl;
  } catch (const std::bad_alloc&) {
    report_out_of_memory();
    status = 1;
  }
  if (!flush_and_check(trace)) status = 1;
  if (!flush_and_check(lengths)) status = 1;
  if (!flush_and_check_standard_output()) status = 1;
  return status;
}
