// A whole run of netreduce with the fuzz input as standard input.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "fuzz/network_model.h"
#include "fuzz/program_run.h"
#include "fuzz/run_checks.h"
#include "network/output_file.h"

// Runs the program in a forked child on the whole fuzz input and compares the result with a model
// that reads the same text. The model says whether the reader must stop and which edges it logs. A
// stopped run must leave REDUCED empty, while a completed one must log those edges first and write
// a network in the input format.
extern output_file trace;
extern output_file reduced;
int netreduce_main(int argc, char** argv);

namespace {

void start() {
  trace.~output_file();
  new (&trace) output_file();
  reduced.~output_file();
  new (&reduced) output_file();
}

int run_main() {
  char name[] = "netreduce";
  char* argv[] = {name, nullptr};
  return netreduce_main(1, argv);
}

// Held lines of every stream, standard output too.
void flush_streams() { fd_output_buffer::write_everything_of_all(); }

const program_under_test program{run_main, start, flush_streams, {"TRACE", "REDUCED"}};

// The reduced network is in the input format: lines of two names, then "#".
bool is_network_text(const std::string& text) {
  if (!ends_with(text, "#\n")) return false;
  std::size_t start = 0;
  // Leaves the closing "#\n" out of the loop: "a b\n#\n" has 6 bytes, so last is 4 and only "a b"
  // is tested. A bare "#\n" passes as an empty network.
  const std::size_t last = text.size() - 2;
  while (start < last) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    const std::size_t blank = line.find(' ');
    // An empty line has no blank and fails before line[0] is looked at. A leading '#' would end
    // the network early when read back.
    if (blank == 0 || blank == std::string::npos || blank + 1 == line.size() ||
        line.find(' ', blank + 1) != std::string::npos || line[0] == '#')
      return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  program_run_init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  network_model m;
  std::size_t stop = 0;
  const bool must_stop = !read_model(input, m, stop);
  const run_mode mode = mode_for(size);
  const run_outcome run = run_program(program, input, false, "", mode);
  if (run.over_budget) return 0;
  if (mode != run_mode::normal) {
    check_mode(run, mode, input, "netreduce");
    return 0;
  }
  check_common(run, input, must_stop, stop);
  const std::string& trace_text = run.files[0];
  const std::string& reduced_text = run.files[1];
  if (must_stop) {
    // A missing file fails here as well, because run_program returns a non-empty marker text for
    // it.
    if (!reduced_text.empty()) fail_run("REDUCED written by a run that stopped", run);
  } else {
    // Only the beginning is compared, so the program may write more to TRACE after the edges.
    if (trace_text.compare(0, m.edge_log.size(), m.edge_log) != 0)
      fail_run("TRACE does not begin with the edges read", run);
    if (!is_network_text(reduced_text)) fail_run("REDUCED is not a network ending in #", run);
    if (run.out.find("\nFinal reduced network\n") == std::string::npos)
      fail_run("no final report", run);
  }
  return 0;
}
