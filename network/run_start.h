// The start of a run that both programs share: the command line, then the
// checks that must pass before any output file is created or emptied.
#ifndef NETWORK_RUN_START_H
#define NETWORK_RUN_START_H

#include <string>
#include <vector>

#include "network/command_line.h"
#include "network/run_files.h"

struct run_start {
  command_line args;
  std::string directory;  // of the output files; "" for the working directory
  input_source network;
  int exit_status = -1;  // >= 0 when the run ends before it starts
};

// Parses the command line and opens the network. On --help, --version or a
// usage error, `exit_status` is set and nothing else is done.
run_start begin_run(int argc, char** argv, const program_usage& usage);

// Once the checks have passed, before any output file is opened: what a run
// cut short by memory or by a signal says, how the output is buffered
// (--line-buffered), and standard output's checked buffer.
void prepare_output(const run_start& run, void (*out_of_memory)(), std::string (*on_stop)());

#endif
