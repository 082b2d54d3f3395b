// The census lines of one kept cycle, formatted by hand: the same bytes and
// the same flushes as calculate_length, at a fraction of the stream work.
// On output-bound runs these four lines a cycle are most of the user time.
#ifndef NETCYCLES_CENSUS_LINES_H
#define NETCYCLES_CENSUS_LINES_H

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "netcycles/line_text.h"
#include "netcycles/physical_length.h"
#include "network/streams.h"
#include "setlib/setmanager.h"

class census_lines {
 public:
  // Names do not change during the census: each point's number and class
  // are worked out once.
  // The three measurement lines of a cycle go to `measurement_lines`, its
  // length to CYCLE_LENGTHS. Lines bound for TRACE are flushed one by one;
  // a spool that TRACE gets whole later is not.
  template <class T>
  census_lines(setlib::setmanager<T>& manager, std::ostream& measurement_lines)
      : measurements(measurement_lines), flush_measurements(&measurement_lines == &trace) {
    const int n = manager.get_universe_size();
    number_at.resize(static_cast<std::size_t>(n));
    number_size.resize(static_cast<std::size_t>(n));
    classes.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const std::int64_t number = name_number(manager.element_at(i));
      const std::string text = std::to_string(number) + " ";
      number_at[i] = numbers.size();
      number_size[i] = static_cast<unsigned char>(text.size());
      numbers.insert(numbers.end(), text.begin(), text.end());
      classes[i] = classify(number);
    }
    numbers.resize(numbers.size() + kWidestNumber, ' ');
  }

  // Returns the CYCLE_LENGTHS line written, for the table of cycles.
  template <class T>
  const std::string& write(int links, setlib::setid cycle, setlib::setmanager<T>& manager) {
    return write_lines(links, [&](auto visit) { manager.for_each_index(cycle, visit); });
  }

  // The same for a cycle given by its points, ascending.
  const std::string& write(int links, const int* points) {
    return write_lines(links, [&](auto visit) {
      for (int k = 0; k < links; ++k) visit(points[k]);
    });
  }

 private:
  template <class ForEachPoint>
  const std::string& write_lines(int links, ForEachPoint for_each_point) {
    line.clear();
    line += decimal_text(links);
    line += " links, ";
    int counts[3] = {0, 0, 0};
    // Each number is copied as a block of the widest size, into room made
    // ahead: most of a cycle's bytes are these.
    std::size_t end = line.size();
    for_each_point([&](int i) {
      if (end + kWidestNumber > line.size()) line.resize(2 * line.size() + kWidestNumber);
      std::memcpy(&line[end], numbers.data() + number_at[i], kWidestNumber);
      end += number_size[i];
      ++counts[static_cast<int>(classes[i])];
    });
    line.resize(end);
    line += '\n';
    write_measurement(line);

    line.assign("n_a = ");
    line += decimal_text(counts[0]);
    line += ", n_b = ";
    line += decimal_text(counts[1]);
    line += ", n_bound = ";
    line += decimal_text(counts[2]);
    line += '\n';
    write_measurement(line);

    const std::string& length =
        length_text(physical_length(links, counts[0], counts[1], counts[2]));
    line.assign("physical length = ");
    line += length;
    write_measurement(line);
    write_flushed_line(lengths, length);
    return length;
  }

  void write_measurement(const std::string& text) {
    if (flush_measurements)
      write_flushed_line(measurements, text);
    else
      measurements.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  // Formatted by a stream with the output streams' settings, so every
  // float prints exactly as operator<< prints it there; cached by value.
  const std::string& length_text(float length) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &length, sizeof bits);
    auto found = lengths_seen.find(bits);
    if (found != lengths_seen.end()) return found->second;
    std::ostringstream text;
    text.copyfmt(lengths);
    text << length << '\n';
    return lengths_seen.emplace(bits, text.str()).first->second;
  }

  std::ostream& measurements;
  const bool flush_measurements;
  // The text of a name's number and a space, at most this long.
  static constexpr std::size_t kWidestNumber = 24;
  std::vector<char> numbers;  // each point's text, one after another, then padding
  std::vector<std::size_t> number_at;
  std::vector<unsigned char> number_size;
  std::vector<point_class> classes;
  std::unordered_map<std::uint32_t, std::string> lengths_seen;
  std::string line;
};

#endif
