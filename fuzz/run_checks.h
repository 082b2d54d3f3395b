// What every whole run must show, whatever its input.
#ifndef FUZZ_RUN_CHECKS_H
#define FUZZ_RUN_CHECKS_H

#include <string>

#include "fuzz/network_model.h"
#include "fuzz/program_run.h"

inline bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

inline const char* const kPointLimitMessage = "Tried to read more than MAX_POINTS\n";

// Where the model says that the run must stop, it stops with status 1 and
// says why; elsewhere it ends with status 0 and says nothing on standard
// error but warnings. A fatal error of the set library is always a finding.
inline void check_common(const run_outcome& run, const std::string& input, bool must_stop,
                         std::size_t stop) {
  if (run.out.find("FATAL ERROR") != std::string::npos ||
      run.err.find("FATAL ERROR") != std::string::npos)
    fail_run("a fatal error of the set library", run);
  if (must_stop) {
    if (run.status != 1) fail_run("a run that had to stop ended with a status other than 1", run);
    std::size_t end = stop;
    while (end < input.size() && !is_blank_byte(static_cast<unsigned char>(input[end]))) ++end;
    if (end - stop > static_cast<std::size_t>(MAX_TOKEN_LENGTH)) {
      if (run.err.find(" characters, the most a name may have\n") == std::string::npos)
        fail_run("a name too long, but no message", run);
    } else if (!ends_with(run.out, kPointLimitMessage)) {
      fail_run("one point too many, but no message", run);
    }
  } else {
    if (run.status != 0)
      fail_run("a run that had to complete ended with a status other than 0", run);
    std::size_t start = 0;
    while (start < run.err.size()) {
      std::size_t end = run.err.find('\n', start);
      if (end == std::string::npos) end = run.err.size();
      if (run.err.substr(start, end - start).find(": warning: ") == std::string::npos)
        fail_run("status 0 with an error message", run);
      start = end + 1;
    }
  }
}

// Two of every sixteen inputs also run with a standard descriptor set up
// as careless scripts do; the input's size picks them, so that both modes
// come up often without a format of their own.
inline run_mode mode_for(std::size_t size) {
  if (size % 16 == 7) return run_mode::standard_output_closed;
  if (size % 16 == 11) return run_mode::input_is_trace;
  return run_mode::normal;
}

// With standard output closed nothing of the report may land in a file and
// the run must fail; with standard input being TRACE the run must refuse
// and leave it as it was.
inline void check_mode(const run_outcome& run, run_mode mode, const std::string& input,
                       const std::string& program) {
  if (mode == run_mode::standard_output_closed) {
    if (run.status != 1) fail_run("standard output closed, but a status other than 1", run);
    for (const std::string& file : run.files)
      if (file.find("node element names: ") != std::string::npos)
        fail_run("the report landed in a file", run);
  } else if (mode == run_mode::input_is_trace) {
    const std::string message =
        program + ": standard input is TRACE, which this run would empty; copy it first\n";
    if (run.status != 2 || !run.out.empty() || run.err != message)
      fail_run("standard input is TRACE, but the run did not refuse", run);
    if (run.input_after != input) fail_run("standard input was changed", run);
  }
}

#endif
