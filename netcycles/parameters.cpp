#include "netcycles/parameters.h"

#include <iostream>
#include <sstream>
#include <string>

#include "network/input_file.h"
#include "network/streams.h"

int N = 0;
int v_a = 0;
int v_b = 0;
float l_a = 0;
float l_b = 0;
int l_bound = 0;
int l_linker = 0;
std::string PARAMETERS_FILE_NAME = "PARAMETERS";

namespace {

const int kCount = 7;
const char* const kNames[kCount] = {"N", "v_a", "v_b", "l_a", "l_b", "l_bound", "l_linker"};

// Why the reading stopped, for the one warning line.
std::string stop_reason;
bool stop_value_kept = false;  // an out-of-range value keeps its clamped value

// Label, separator and value, exactly as formatted extraction reads them.
template <class V>
bool read_entry(std::istream& in, V& value, const char* name) {
  std::string label;
  char separator;
  std::ostringstream reason;
  if (!(in >> label >> separator)) {
    reason << "could not read " << name << " (the file ends early)";
  } else if (in >> value) {
    return true;
  } else if (value != 0) {
    reason << name << " is out of range and was read as " << value;
    stop_value_kept = true;
  } else {
    reason << "could not read " << name << (in.eof() ? " (the file ends early)" : " (not a number)");
  }
  stop_reason = reason.str();
  return false;
}

void warn_about_reading(int read) {
  std::cerr << PROGRAM_NAME << ": warning: " << PARAMETERS_FILE_NAME << ": ";
  const std::string failure = open_failure(PARAMETERS_FILE_NAME.c_str());
  if (!parameters.is_open() || !failure.empty()) {
    std::cerr << "cannot read the file (" << failure << "); all parameters are 0\n";
    return;
  }
  std::cerr << stop_reason;
  const bool last = read + 1 == kCount;
  if (stop_value_kept) {
    if (!last) std::cerr << "; the parameters after it are 0";
  } else {
    std::cerr << "; " << kNames[read] << (last ? " is 0" : " and the parameters after it are 0");
  }
  std::cerr << "\n";
}

}  // namespace

int read_parameter_values(std::istream& in) {
  int read = 0;
  if (read_entry(in, N, kNames[0]) && ++read && read_entry(in, v_a, kNames[1]) && ++read &&
      read_entry(in, v_b, kNames[2]) && ++read && read_entry(in, l_a, kNames[3]) && ++read &&
      read_entry(in, l_b, kNames[4]) && ++read && read_entry(in, l_bound, kNames[5]) && ++read &&
      read_entry(in, l_linker, kNames[6]))
    ++read;
  return read;
}

void read_parameters() {
  const int read = read_parameter_values(parameters);
  if (read < kCount) warn_about_reading(read);

  std::cout << "Parameters to calculate physical length are:" << std::endl;
  std::cout << "\t  N = " << N << std::endl;
  std::cout << "\tv_a = " << v_a << std::endl;
  std::cout << "\tv_b = " << v_b << std::endl;
  std::cout << "\tl_a = " << l_a << std::endl;
  std::cout << "\tl_b = " << l_b << std::endl;
  std::cout << "\tl_bound = " << l_bound << std::endl;
  std::cout << "\tl_linker = " << l_linker << std::endl;
  std::cout << std::endl;

  trace << "Parameters to calculate physical length are:" << std::endl;
  trace << "N = " << N << std::endl;
  trace << "v_a = " << v_a << std::endl;
  trace << "v_b = " << v_b << std::endl;
  trace << "l_a = " << l_a << std::endl;
  trace << "l_b = " << l_b << std::endl;
  trace << "l_bound = " << l_bound << std::endl;
  trace << "l_linker = " << l_linker << std::endl;
  trace << std::endl;
}
