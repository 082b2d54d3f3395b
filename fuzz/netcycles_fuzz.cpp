// A whole run of netcycles. The fuzz input is the standard input, then
// optionally kParametersMark and the text of "PARAMETERS"; without the mark
// there is no "PARAMETERS" file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "fuzz/network_model.h"
#include "fuzz/program_run.h"
#include "fuzz/run_checks.h"
#include "netcycles/parameters.h"
#include "network/input_file.h"
#include "network/output_file.h"

// Splits a fuzz input into standard input and parameter text, lets a model of the network format
// predict whether the reader must stop, then runs the program in a forked child and holds its
// output against the prediction. The child rebuilds the globals, runs the program's main and
// flushes its streams at the end. Runs over budget are dropped, and those in a special mode get
// their own check.
extern output_file trace;
extern output_file lengths;
int netcycles_main(int argc, char** argv);

namespace {

const std::string kParametersMark = "%%PARAMETERS%%";

// Runs in the child once it is in the run directory. The globals are rebuilt in place, so code
// that names them finds the new objects; parameters comes back with no file open.
void start() {
  trace.~output_file();
  new (&trace) output_file();
  lengths.~output_file();
  new (&lengths) output_file();
  parameters.~basic_ifstream();
  new (&parameters) std::ifstream();
}

int run_main() {
  char name[] = "netcycles";
  char* argv[] = {name, nullptr};
  return netcycles_main(1, argv);
}

// Held lines of every stream, standard output too.
void flush_streams() { fd_output_buffer::write_everything_of_all(); }

// The order of the names fixes the indexes used below: run.files[0] is TRACE, run.files[1]
// CYCLE_LENGTHS.
const program_under_test program{run_main, start, flush_streams, {"TRACE", "CYCLE_LENGTHS"}};

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// The distribution lines give as many cycles as were measured, in lines
// length[1] ... length[largest] in turn.
void check_distribution(const run_outcome& run) {
  const std::string heading = "\nCycle length distribution;\n";
  const std::size_t at = run.out.rfind(heading);
  if (at == std::string::npos) fail_run("no distribution", run);
  long long cycles = 0;
  int expected_k = 1;
  std::size_t start = at + heading.size();
  while (start < run.out.size()) {
    const std::size_t end = run.out.find('\n', start);
    if (end == std::string::npos) fail_run("distribution line without a line break", run);
    const std::string line = run.out.substr(start, end - start);
    // The third line, for example, must begin with "length[3] = ". A skipped or foreign line fails
    // too, since the loop reads on to the end of the output.
    const std::string prefix = "length[" + std::to_string(expected_k) + "] = ";
    if (line.compare(0, prefix.size(), prefix) != 0)
      fail_run("distribution lines out of order", run);
    const long long count = std::atoll(line.c_str() + prefix.size());
    if (expected_k < 3 && count != 0) fail_run("cycles of fewer than 3 points", run);
    cycles += count;
    ++expected_k;
    start = end + 1;
  }
  const std::string& lengths_text = run.files[1];
  // Counting line breaks alone would miss text after the last one, hence the second test.
  if (static_cast<long long>(count_of(lengths_text, "\n")) != cycles ||
      (!lengths_text.empty() && lengths_text.back() != '\n'))
    fail_run("CYCLE_LENGTHS does not hold one line per counted cycle", run);
  if (static_cast<long long>(count_of(run.files[0], "\nphysical length = ")) != cycles)
    fail_run("TRACE does not hold one measurement per counted cycle", run);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  program_run_init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t mark = text.find(kParametersMark);
  const bool with_parameters = mark != std::string::npos;
  const std::string input = text.substr(0, mark);
  // In "A B\n%%PARAMETERS%%x" the mark is at 4 and the parameters start at 4 + 14 = 18. Without a
  // mark, substr(0, npos) above keeps the whole text.
  const std::string parameter_text =
      with_parameters ? text.substr(mark + kParametersMark.size()) : "";
  network_model m;
  std::size_t stop = 0;
  const bool must_stop = !read_model(input, m, stop);
  const run_mode mode = mode_for(size);
  const run_outcome run = run_program(program, input, with_parameters, parameter_text, mode);
  // Must come before the checks: a run cut by the alarm returns with files still empty, so
  // run.files[0] would not exist.
  if (run.over_budget) return 0;
  if (mode != run_mode::normal) {
    check_mode(run, mode, input, "netcycles");
    return 0;
  }
  check_common(run, input, must_stop, stop);
  if (must_stop) {
    if (!run.files[1].empty()) fail_run("CYCLE_LENGTHS written by a run that stopped", run);
    const bool limit = ends_with(run.out, kPointLimitMessage);
    if (limit ? run.files[0] != kPointLimitMessage : !run.files[0].empty())
      fail_run("TRACE holds more than the reader's message", run);
  } else {
    check_distribution(run);
  }
  return 0;
}
