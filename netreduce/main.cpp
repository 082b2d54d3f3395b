// netreduce: deletes subsumed points pass after pass and writes the reduced
// network to "REDUCED".
#include <fstream>
#include <iostream>
#include <new>
#include <string>

#include "netreduce/logging_reader.h"
#include "netreduce/reduced_network.h"
#include "netreduce/reduction_driver.h"
#include "netreduce/subsumption.h"
#include "network/count_text.h"
#include "network/initial_report.h"
#include "network/interrupts.h"
#include "network/output_buffering.h"
#include "network/output_file.h"
#include "network/points.h"
#include "network/reader.h"
#include "network/run_start.h"
#include "network/stdin_buffer.h"
#include "network/streams.h"

// A const at namespace scope is local to its source file by default; extern gives it external
// linkage, so that stop_for_signal can use it from another one.
extern const char* const PROGRAM_NAME = "netreduce";

// Opened by main once the command line has been checked, in this order.
output_file trace;
output_file reduced;

namespace {

const program_usage kUsage{
    "netreduce",
    "Delete every point of the network in FILE (standard input when FILE is absent or -)\n"
    "that a neighbour subsumes, pass after pass; print the passes and the reduced\n"
    "network, and write it to REDUCED and a log of the run to TRACE.",
    {{"directory", 'C', "DIR", "write TRACE and REDUCED in DIR"},
     {"line-buffered", 0, nullptr, "write every line at once, one write a line"}},
    "The network is pairs of names, one pair a link, ended by a pair whose first name\n"
    "begins with #. TRACE and REDUCED are written in the working directory (or DIR),\n"
    "replacing files of the same names.\n"
    "\n"
    "Exit status: 0 done; 1 a file could not be read or written, the network is too\n"
    "large, or memory ran out; 2 a bad command line, or an input that is also an\n"
    "output; 128+N stopped by signal N.\n"};

// How far main has got, read by the two message functions below. main sets passes and reporting
// just before a stop check, so a stop there is described by the new stage.
enum class stage { reading, passes, reporting, done };
stage current_stage = stage::reading;

// Text for a run stopped by a signal. PASSES_COMPLETED counts finished passes, so 2 gives "in pass
// 3" and "passes 1 to 2", while 0 leaves the passes out.
std::string files_so_far() {
  const std::string name = reduced.file_name();
  switch (current_stage) {
    case stage::reading:
      return "while reading the network; " + trace.file_name() +
             " holds the links read so far, and " + name + " is empty";
    case stage::passes:
      return "in pass " + std::to_string(PASSES_COMPLETED + 1) + "; " + trace.file_name() +
             " holds the network as read" +
             (PASSES_COMPLETED > 0 ? " and passes 1 to " + std::to_string(PASSES_COMPLETED) : "") +
             ", and " + name + " is empty";
    case stage::reporting:
      return "after the last pass; " + trace.file_name() + " is complete, and " + name +
             " is empty";
    case stage::done:
      break;
  }
  return "";
}

// The done stage is set before REDUCED is written, so it leaves the switch and gets the text after
// it.
std::string where_memory_ran_out() {
  switch (current_stage) {
    case stage::reading:
      return "while reading the network, after " + grouped(POINTS_READ) + " points";
    case stage::passes:
      return "in pass " + std::to_string(PASSES_COMPLETED + 1);
    case stage::reporting:
      return "while writing the final report";
    case stage::done:
      break;
  }
  return "while writing " + reduced.file_name();
}

void report_out_of_memory() {
  std::cerr << PROGRAM_NAME << ": out of memory " << where_memory_ran_out() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  run_start run = begin_run(argc, argv, kUsage);
  // A negative status means that the run goes on; zero or more is already the exit status.
  if (run.exit_status >= 0) return run.exit_status;
  const std::string trace_path = path_in(run.directory, "TRACE");
  const std::string reduced_path = path_in(run.directory, "REDUCED");
  // This has to come before the opens below, which replace both files: an input that is also an
  // output would be lost before it was read.
  if (!inputs_are_not_outputs(kUsage, {run.network}, {trace_path, reduced_path})) return 2;

  prepare_output(run, report_out_of_memory, files_so_far);
  trace.open(trace_path);
  require_open(trace);
  reduced.open(reduced_path);
  require_open(reduced);
  hint_if_terminal(kUsage, run.network);

  int status = 0;
  // When memory runs out, manager and the input objects are destroyed before the handler runs. The
  // flushes below still take place, and the status becomes 1.
  try {
    setlib::setmanager<std::string> manager(0, nullptr);
    stdin_buffer input_buffer(run.network.fd, run.network.what);
    std::istream input(&input_buffer);
    get_network<logging_reader>(input, manager);
    current_stage = stage::passes;
    stop_if_requested();
    point_list current = print_initial_structure(manager);
    // The list comes back unchanged when the first pass deletes nothing.
    current = run_passes(current, manager);
    current_stage = stage::reporting;
    stop_if_requested();
    print_final_report(current, manager);
    stop_if_requested();
    // The stop check above is the last one in main, so the loop below writes REDUCED without one.
    current_stage = stage::done;
    // An edge is written on the turn of its end with the lower index, and a point without
    // neighbours writes no line.
    for (int p : current.indices)
      output_neighborhood(reduced, POINT[p].name, POINT[p].NBHD, manager);
    reduced << "#" << std::endl;
  } catch (const std::bad_alloc&) {
    report_out_of_memory();
    status = 1;
  }
  // Three separate tests, so that a failure of one output does not keep the others from being
  // flushed.
  if (!flush_and_check(trace)) status = 1;
  if (!flush_and_check(reduced)) status = 1;
  if (!flush_and_check_standard_output()) status = 1;
  return status;
}
