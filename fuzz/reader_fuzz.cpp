// The network reader with its reports, in both variants, checked against a
// plain model of the network text format: the same points in the same
// order, the same neighbourhoods, the same log, report and warning.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/network_model.h"
#include "netreduce/logging_reader.h"
#include "network/initial_report.h"
#include "network/points.h"
#include "network/reader.h"
#include "network/streams.h"
#include "network/token_reader.h"

// Each input goes through two independent paths whose texts must match byte for byte. The model
// parses the input and the helpers below build the expected report and log from it, while
// run_reader runs the real reader with standard output, standard error and TRACE captured.
// LLVMFuzzerInitialize must come first, since it makes the scratch file that run_reader reopens as
// TRACE and reads back. Runs share the global streams and that one file, so they can't overlap. A
// mismatch aborts the process.
output_file trace("/dev/null");
extern const char* const PROGRAM_NAME = "netreduce";

namespace {

std::string trace_path;

template <class Names>
std::string braces(const Names& list, const network_model& m) {
  std::string out = "{";
  int i = 0;
  const int count = static_cast<int>(list.size());
  for (int p : list) {
    // The break comes before the 12th, 24th, 36th name: at i = 11, 12 % 12 is 0. So the first line
    // holds eleven names and later ones up to twelve, and a broken line ends in a comma and a
    // space. An empty list gives "{}".
    if ((i + 1) % 12 == 0) out += "\n\t";
    out += m.names[p];
    if (i + 1 < count) out += ", ";
    ++i;
  }
  return out + "}";
}

std::string initial_report(const network_model& m) {
  std::vector<int> all;
  for (int i = 0; i < static_cast<int>(m.names.size()); ++i) all.push_back(i);
  std::string out = "node element names: " + braces(all, m) + "\n" + std::to_string(all.size()) +
                    " points\nInitial Neighborhood Structure:\n";
  for (int p : all)
    out += braces(std::vector<int>{p}, m) + " -> " + braces(m.neighbours[p], m) + "\n";
  return out;
}

// The subsumed set is expected to be the point alone, whatever its neighbours are.
std::string point_dump(const network_model& m) {
  std::string out = "point neighborhoods \n";
  for (int p = 0; p < static_cast<int>(m.names.size()); ++p) {
    const std::string self = braces(std::vector<int>{p}, m);
    out += self + " -> " + braces(m.neighbours[p], m) + "   subsumed = " + self + "\n";
  }
  return out;
}

std::string read_trace() {
  std::string text;
  const int fd = ::open(trace_path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  char buffer[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

[[noreturn]] void report_difference(const char* what, const std::string& expected,
                                    const std::string& actual) {
  std::cerr << "reader fuzz: " << what << " differs\n---- expected:\n"
            << expected << "\n---- actual:\n"
            << actual << "\n";
  std::abort();
}

struct captured_run {
  int points;
  std::string out;
  std::string err;
  std::string trace_text;
};

template <class Variant>
captured_run run_reader(const std::string& input) {
  // Rebuilt in the same storage, so code that refers to the global by name or address writes to
  // the scratch file. The silent run's check for an empty TRACE relies on this reopening to drop
  // the logged run's text.
  trace.~output_file();
  new (&trace) output_file(trace_path.c_str());
  std::stringbuf out;
  std::stringbuf err;
  std::streambuf* const old_out = std::cout.rdbuf(&out);
  std::streambuf* const old_err = std::cerr.rdbuf(&err);
  captured_run run;
  {
    setlib::setmanager<std::string> manager(0, nullptr);
    std::istringstream in(input);
    run.points = get_network<Variant>(in, manager);
    print_initial_structure(manager);
    if (manager.get_set_cardinality(ALL_POINTS) != run.points) std::abort();
  }
  // Both buffers are locals, so the streams must get their old ones back before this function
  // returns; report_difference also needs the real standard error.
  std::cout.rdbuf(old_out);
  std::cerr.rdbuf(old_err);
  // read_trace uses a descriptor of its own and sees only what has left this stream's buffer.
  trace.flush();
  run.out = out.str();
  run.err = err.str();
  run.trace_text = read_trace();
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/netfuzz-reader.XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) std::abort();
  ::close(fd);
  trace_path = pattern;
  // Registered after trace_path was constructed, so at exit it runs before that string is
  // destroyed.
  std::atexit([] { ::unlink(trace_path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  network_model m;
  std::size_t stop = 0;
  if (!read_model(input, m, stop)) {
    // The stop itself is the whole-program targets' business: read the text
    // before the token that would stop the process.
    input.resize(stop);
    // The failed pass may have left points and edges in the model, so the shortened text is read
    // into a fresh one.
    m = network_model();
    if (!read_model(input, m, stop)) std::abort();
  }
  const std::string report = initial_report(m);

  const captured_run logged = run_reader<logging_reader>(input);
  if (logged.points != static_cast<int>(m.names.size()))
    report_difference("point count", std::to_string(m.names.size()), std::to_string(logged.points));
  if (logged.out != report) report_difference("initial report", report, logged.out);
  if (logged.err != m.warning) report_difference("standard error", m.warning, logged.err);
  const std::string log = m.edge_log + point_dump(m);
  if (logged.trace_text != log) report_difference("TRACE", log, logged.trace_text);

  const captured_run silent = run_reader<silent_reader>(input);
  if (silent.out != report) report_difference("initial report (silent reader)", report, silent.out);
  if (silent.err != m.warning)
    report_difference("standard error (silent reader)", m.warning, silent.err);
  if (!silent.trace_text.empty()) report_difference("TRACE (silent reader)", "", silent.trace_text);
  return 0;
}
