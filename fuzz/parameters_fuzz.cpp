// The reading of "PARAMETERS" and its echo, then the measurement of a
// cycle with whatever values it read, names taken from the same text.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "netcycles/parameters.h"
#include "netcycles/physical_length.h"
#include "network/output_file.h"
#include "network/token_reader.h"

output_file trace("/dev/null");
output_file lengths("/dev/null");
std::ifstream parameters;
extern const char* const PROGRAM_NAME = "netcycles";

namespace {

std::string file_path;

void reset_values() {
  N = v_a = v_b = l_bound = l_linker = 0;
  l_a = l_b = 0;
}

// The values in file order, as doubles: ints and floats alike fit exactly.
void values(double out[7]) {
  out[0] = N;
  out[1] = v_a;
  out[2] = v_b;
  out[3] = l_a;
  out[4] = l_b;
  out[5] = l_bound;
  out[6] = l_linker;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::cerr << "parameters fuzz: " << what << "\n" << detail << "\n";
  std::abort();
}

std::size_t lines_of(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/netfuzz-parameters.XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) std::abort();
  ::close(fd);
  file_path = pattern;
  std::atexit([] { ::unlink(file_path.c_str()); });
  return 0;
}

// The reading as plain extraction does it, with each label stored: under
// the bounds the bounded reading must read the same.
int read_by_extraction(const std::string& text, double out[7]) {
  std::istringstream in(text);
  std::string label;
  char separator;
  for (int k = 0; k < 7; ++k) {
    if (!(in >> label >> separator)) return k;
    bool ok;
    if (k == 3 || k == 4) {
      float value = 0;
      ok = static_cast<bool>(in >> value);
      out[k] = value;
    } else {
      int value = 0;
      ok = static_cast<bool>(in >> value);
      out[k] = value;
    }
    if (!ok) return k;
  }
  return 7;
}

bool is_stop_line(const std::string& line) {
  if (line.rfind("could not read ", 0) == 0) return true;
  return line.find(" is out of range and was read as ") != std::string::npos &&
         line.find("; write it as: ") == std::string::npos;
}

bool same(double a, double b) { return a == b || (a != a && b != b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // Reading alone: after the first failure every later value stays 0.
  reset_values();
  std::istringstream in(text);
  std::vector<std::string> warnings;
  const int read = read_parameter_values(in, warnings);
  if (read < 0 || read > 7) fail("read count out of range", std::to_string(read));
  double got[7];
  values(got);
  for (int k = read + 1; k < 7; ++k)
    if (got[k] != 0) fail("a value after the failed one is not 0", text);
  if (text.size() <= 4096) {  // no word or file can reach a bound
    double expected[7] = {0, 0, 0, 0, 0, 0, 0};
    if (read_by_extraction(text, expected) != read)
      fail("read a different count than extraction", text);
    for (int k = 0; k < 7; ++k)
      if (!same(got[k], expected[k])) fail("read a different value than extraction", text);
  }
  // Hints one line each, at most one an entry, and the reason last when
  // the reading stopped.
  if (warnings.size() > 8) fail("more warnings than entries", text);
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    const std::string& line = warnings[i];
    if (line.empty() || line.find('\n') != std::string::npos)
      fail("a warning is not one line", line);
    const bool last = i + 1 == warnings.size();
    if (is_stop_line(line) != (last && read < 7))
      fail("the reason for stopping is not the last line", line);
    if (!is_stop_line(line) && line.find("; write it as: ") == std::string::npos)
      fail("a hint does not show the form", line);
  }
  if (read < 7 && (warnings.empty() || !is_stop_line(warnings.back())))
    fail("a failure without its reason", text);

  // The same text from the file, with its echo and warnings.
  {
    std::ofstream file(file_path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  reset_values();
  parameters.close();
  parameters.clear();
  parameters.open(file_path);
  std::stringbuf out;
  std::stringbuf err;
  std::streambuf* const old_out = std::cout.rdbuf(&out);
  std::streambuf* const old_err = std::cerr.rdbuf(&err);
  read_parameters();
  std::cout.rdbuf(old_out);
  std::cerr.rdbuf(old_err);
  double again[7];
  values(again);
  for (int k = 0; k < 7; ++k)
    if (!same(got[k], again[k])) fail("the file and the stream read differently", text);
  const std::string echo = out.str();
  if (lines_of(echo) != 9 || echo.rfind("Parameters to calculate physical length are:\n", 0) != 0)
    fail("echo is not nine lines", echo);
  std::string expected_err;
  for (const std::string& line : warnings)
    expected_err += "netcycles: warning: PARAMETERS: " + line + "\n";
  if (err.str() != expected_err) fail("the file and the stream warn differently", err.str());

  // A cycle of the names in the text, measured with the values read.
  setlib::setmanager<std::string> manager(0, nullptr);
  const setlib::setid cycle = manager.create_set();
  std::string name;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !is_blank_byte(static_cast<unsigned char>(text[i]))) {
      name.push_back(text[i]);
      continue;
    }
    if (!name.empty() && manager.index_in_universe(name) == -1 &&
        manager.get_universe_size() < 1000) {
      manager.add_to_universe(name);
      manager.add_to_set(name, cycle);
    }
    name.clear();
  }
  calculate_length(manager.get_set_cardinality(cycle), cycle, manager);
  // The extremes of what a census can pass.
  for (int links : {0, 3, 1000, INT_MAX}) {
    physical_length(links, links, 0, 0);
    physical_length(links, 0, links, 0);
    physical_length(links, 0, 0, links);
  }
  for (std::int64_t number : {INT64_MIN, std::int64_t{INT_MIN}, std::int64_t{-1}, std::int64_t{0},
                              std::int64_t{INT_MAX}, INT64_MAX})
    classify(number);
  return 0;
}
