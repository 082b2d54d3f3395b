/*
 * Starts a run in two steps: begin_run parses and checks, leaving exit_status at -1 when the run
 * may go on, and prepare_output then sets up stop reports and buffering.
 */
#include "network/run_start.h"

#include "network/interrupts.h"
#include "network/output_buffering.h"
#include "network/output_file.h"
#include "network/standard_descriptors.h"
#include "setlib/dynamicarray.h"

run_start begin_run(int argc, char** argv, const program_usage& usage) {
  // This comes first because open takes the lowest free number: the network file could otherwise
  // land on a closed standard descriptor.
  open_closed_standard_descriptors();
  run_start run;
  switch (parse_command_line(argc, argv, usage, run.args)) {
    case parse_result::done:
      run.exit_status = 0;
      return run;
    case parse_result::usage_error:
      run.exit_status = 2;
      return run;
    case parse_result::run:
      break;
  }
  if (run.args.has("directory")) {
    run.directory = run.args.value("directory");
    if (!usable_directory(usage, run.directory)) {
      run.exit_status = 2;
      return run;
    }
  }
  if (!open_network_input(usage, run.args.file, run.network)) run.exit_status = 2;
  return run;
}

void prepare_output(const run_start& run, void (*out_of_memory)(), std::string (*on_stop)()) {
  setlib::detail::out_of_memory_report = out_of_memory;
  install_stop_handlers();
  set_stop_report(on_stop);
  // Falls back to lines when the flush timer cannot be created.
  set_output_buffering(run.args.has("line-buffered") ? output_buffering::lines
                                                     : output_buffering::blocks);
  check_standard_output();
}
