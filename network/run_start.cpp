#include "network/run_start.h"

#include "network/standard_descriptors.h"

run_start begin_run(int argc, char** argv, const program_usage& usage) {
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
