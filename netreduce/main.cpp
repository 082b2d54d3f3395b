// netreduce: deletes subsumed points pass after pass and writes the reduced
// network to "REDUCED".
#include <fstream>
#include <iostream>
#include <string>

#include "netreduce/logging_reader.h"
#include "netreduce/reduced_network.h"
#include "netreduce/reduction_driver.h"
#include "netreduce/subsumption.h"
#include "network/initial_report.h"
#include "network/points.h"
#include "network/reader.h"
#include "network/output_file.h"
#include "network/stdin_buffer.h"
#include "network/streams.h"

extern const char* const PROGRAM_NAME = "netreduce";

// Opened before main runs, in this order.
output_file trace("TRACE");
output_file reduced("REDUCED");

int main() {
  check_standard_output();
  require_open(trace);
  require_open(reduced);

  int status = 0;
  {
    setlib::setmanager<std::string> manager(0, nullptr);
    stdin_buffer input_buffer;
    std::istream input(&input_buffer);
    get_network<logging_reader>(input, manager);
    point_list current = print_initial_structure(manager);
    current = run_passes(current, manager);
    print_final_report(current, manager);
    for (int p : current.indices) output_neighborhood(reduced, POINT[p].name, POINT[p].NBHD, manager);
    reduced << "#" << std::endl;
  }
  if (!flush_and_check(trace)) status = 1;
  if (!flush_and_check(reduced)) status = 1;
  if (!flush_and_check_standard_output()) status = 1;
  return status;
}
