// Runs a whole program once per fuzz input in a forked child, in a scratch
// directory, so that its exits (the point limit, a name too long, a failed
// write) end the child and not the fuzzer, and so that each run starts from
// the program's start-up state. The child hands its coverage counters back,
// so that libFuzzer still sees which paths the input took.
#ifndef FUZZ_PROGRAM_RUN_H
#define FUZZ_PROGRAM_RUN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct program_under_test {
  int (*run_main)();
  // Puts the program's file streams back in their start-up state.
  void (*start)();
  // Flushes the file streams, as the process exit would.
  void (*flush_streams)();
  std::vector<std::string> output_files;
};

// How the child's standard descriptors are set up before the program runs.
enum class run_mode {
  normal,
  standard_output_closed,  // descriptor 1 closed, as by `>&-`
  input_is_trace,          // standard input a hard link to TRACE
};

struct run_outcome {
  bool over_budget = false;  // cut for time or file size: no finding
  int status = 0;
  std::string out;                 // standard output
  std::string err;                 // standard error
  std::vector<std::string> files;  // in the order of output_files; "\x01absent" when missing
  std::string input_after;         // the standard input's file after the run
};

// Call first in LLVMFuzzerInitialize, with its arguments.
void program_run_init(int* argc, char*** argv);

// Runs the program on `input` as standard input, with "PARAMETERS" holding
// `parameters` when `with_parameters`. Aborts the fuzzer when the child dies
// of anything but its own exit or the budget, or leaks.
run_outcome run_program(const program_under_test& program, const std::string& input,
                        bool with_parameters, const std::string& parameters,
                        run_mode mode = run_mode::normal);

// Reports a broken expectation about a run and stops the fuzzer.
[[noreturn]] void fail_run(const char* what, const run_outcome& outcome);

#endif
