// The formatters that build a line in a string against the stream forms they
// replace: the same bytes, flushed at the same places, but for the census's
// TRACE lines, which the output buffers write one by one where they must
// and which need only end a line at every flush. The stream forms are the
// references here (calculate_length, the set printer).
#include <gtest/gtest.h>

#include <streambuf>
#include <string>
#include <vector>

#include "netcycles/census_lines.h"
#include "netcycles/limit_lines.h"
#include "netcycles/parameters.h"
#include "netcycles/physical_length.h"
#include "network/set_printer.h"
#include "setlib/setmanager.h"

namespace {

// Keeps what a stream writes as the runs of bytes between its flushes.
class flush_recorder : public std::streambuf {
 public:
  std::vector<std::string> runs{std::string()};

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) runs.back() += static_cast<char>(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    runs.back().append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    runs.emplace_back();
    return 0;
  }
};

// Sends `stream` to a recorder while in scope.
class recorded {
 public:
  explicit recorded(std::ostream& stream) : stream(stream), old(stream.rdbuf(&recorder)) {}
  ~recorded() { stream.rdbuf(old); }
  const std::vector<std::string>& runs() const { return recorder.runs; }

 private:
  std::ostream& stream;
  std::streambuf* old;
  flush_recorder recorder;
};

struct writes {
  std::vector<std::string> trace_runs;
  std::vector<std::string> lengths_runs;
};

template <class Write>
writes record_census(Write write) {
  recorded on_trace(trace);
  recorded on_lengths(lengths);
  write();
  return {on_trace.runs(), on_lengths.runs()};
}

std::string joined(const std::vector<std::string>& runs) {
  std::string all;
  for (const std::string& run : runs) all += run;
  return all;
}

struct parameters_case {
  int n, va, vb;
  float la, lb;
  int lbound, llinker;
};

const std::vector<std::string> kNames = {
    "1",  "007", "12b", "b12",         "0",          "2147483647", "2147483648", "4294967296x",
    "5",  "6",   "7",   "99999999999", "-3",         "20",         "21",         "30",
    "31", "x",   "300", "1000000000",  "2000000000", "15",         "16",         "17"};

TEST(FormatterTwins, CensusLinesWriteWhatCalculateLengthWrites) {
  const parameters_case parameter_sets[] = {{3, 2, 2, 0.5f, 1.25f, 2, 1},
                                            {10, 2, 1, 0.1f, 3.3333f, 99999, 7},
                                            {100000, 7, 50, 1e9f, -2.5f, 2000000000, 2000000000},
                                            {0, 0, 0, 123456.7f, 0.1f, 0, 0},
                                            {1, 3, 1, -2.5f, 1e9f, 1, 99999}};
  setlib::setmanager<std::string> manager(0, nullptr);
  for (const std::string& name : kNames) manager.add_to_universe(name);
  for (const parameters_case& p : parameter_sets) {
    N = p.n;
    v_a = p.va;
    v_b = p.vb;
    l_a = p.la;
    l_b = p.lb;
    l_bound = p.lbound;
    l_linker = p.llinker;
    census_lines lines(manager, trace);
    // Cycles of every size up to all the names, members spread out.
    for (int size = 3; size <= static_cast<int>(kNames.size()); ++size) {
      const setlib::setid cycle = manager.create_set();
      for (int k = 0; k < size; ++k)
        manager.add_index_to_set((k * 7) % static_cast<int>(kNames.size()), cycle);
      const int links = manager.get_set_cardinality(cycle);
      const writes reference = record_census([&] { calculate_length(links, cycle, manager); });
      const writes built = record_census([&] { lines.write(links, cycle, manager); });
      EXPECT_EQ(joined(built.trace_runs), joined(reference.trace_runs))
          << "size " << size << ", N " << p.n;
      for (const std::string& run : built.trace_runs)
        EXPECT_TRUE(run.empty() || run.back() == '\n') << "a flush inside a line: " << run;
      EXPECT_EQ(built.lengths_runs, reference.lengths_runs) << "size " << size << ", N " << p.n;
      manager.destroy_set(cycle);
    }
  }
}

TEST(FormatterTwins, LimitLinesWriteWhatTheSetPrinterWrites) {
  setlib::setmanager<std::string> manager(0, nullptr);
  for (int k = 0; k < 40; ++k) manager.add_to_universe("p" + std::to_string(k * 3));
  // Around every place where the layout breaks a line.
  for (int count : {0, 1, 2, 10, 11, 12, 13, 22, 23, 24, 25, 35, 36, 40}) {
    const setlib::setid path = manager.create_set();
    std::vector<int> points;
    for (int k = 0; k < count; ++k) {
      manager.add_index_to_set(k, path);
      points.push_back(k);
    }
    std::vector<std::string> reference;
    {
      recorded on_trace(trace);
      trace << "Exceeded MAX_LENGTH  = " << MAX_LENGTH << std::endl;
      trace << "cycle_prefix = ";
      print_set_elements(trace, path, manager);
      trace << std::endl;
      reference = on_trace.runs();
    }
    std::vector<std::string> built;
    {
      recorded on_trace(trace);
      write_limit_lines(points, manager);
      built = on_trace.runs();
    }
    EXPECT_EQ(built, reference) << count << " points";
    manager.destroy_set(path);
  }
}

TEST(FormatterTwins, PointLabelIsItsNameSetPrinted) {
  setlib::setmanager<std::string> manager(0, nullptr);
  const std::vector<std::string> names = {"a", "007", "#x", "name-with-dashes", "9"};
  for (const std::string& name : names) {
    const int i = manager.add_to_universe(name);
    const setlib::setid name_set = manager.create_set();
    manager.add_index_to_set(i, name_set);
    std::ostringstream label, printed;
    print_point(label, i, manager);
    print_set_elements(printed, name_set, manager);
    EXPECT_EQ(label.str(), printed.str());
  }
}

}  // namespace
