// netcycles: finds every chordless cycle of 3 to 1000 points, prints their
// size distribution and writes the physical length of each.
#include <fstream>
#include <iostream>
#include <string>

#include "netcycles/cycle_search.h"
#include "netcycles/parameters.h"
#include "network/initial_report.h"
#include "network/points.h"
#include "network/reader.h"
#include "network/input_file.h"
#include "network/output_file.h"
#include "network/stdin_buffer.h"
#include "network/streams.h"

extern const char* const PROGRAM_NAME = "netcycles";

// Opened before main runs, in this order.
output_file trace("TRACE");
output_file lengths("CYCLE_LENGTHS");
std::ifstream parameters = open_input_file("PARAMETERS");

int main() {
  check_standard_output();
  require_open(trace);
  require_open(lengths);

  int status = 0;
  {
    setlib::setmanager<std::string> manager(0, nullptr);
    PROCESSED_NODES = manager.create_set();
    stdin_buffer input_buffer;
    std::istream input(&input_buffer);
    get_network<silent_reader>(input, manager);
    read_parameters();
    print_initial_structure(manager);
    static int length[MAX_LENGTH + 1];
    for (int& count : length) count = 0;
    const int largest = chordless_cycles(ALL_POINTS, length, manager);
    std::cout << "\nCycle length distribution;\n";
    for (int k = 1; k <= largest; ++k)
      std::cout << "length[" << k << "] = " << length[k] << std::endl;
  }
  if (!flush_and_check(trace)) status = 1;
  if (!flush_and_check(lengths)) status = 1;
  if (!flush_and_check_standard_output()) status = 1;
  return status;
}
