// The census lines of one kept cycle, formatted by hand: the same bytes and
// the same flushes as calculate_length, at a fraction of the stream work.
// On output-bound runs these four lines a cycle are most of the user time.
#ifndef NETCYCLES_CENSUS_LINES_H
#define NETCYCLES_CENSUS_LINES_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "netcycles/line_text.h"
#include "netcycles/physical_length.h"
#include "network/streams.h"
#include "setlib/setmanager.h"

// Each point's number, as the measurement lines print it, and its class.
// Names do not change during the census: they are worked out once, and
// then only read, by any thread.
class census_texts {
 public:
  template <class T>
  explicit census_texts(setlib::setmanager<T>& manager) {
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

  // The text of a name's number and a space, at most this long.
  static constexpr std::size_t kWidestNumber = 24;
  std::vector<char> numbers;  // each point's text, one after another, then padding
  std::vector<std::size_t> number_at;
  std::vector<unsigned char> number_size;
  std::vector<point_class> classes;
};

// Formats the census lines of cycles, for one thread at a time.
class census_formatter {
 public:
  // Made on the main thread: lengths print with CYCLE_LENGTHS' settings.
  explicit census_formatter(const census_texts& texts) : texts(&texts) {
    length_format.copyfmt(lengths);
  }

  // Appends the three measurement lines of the cycle of `links` points
  // that for_each_point visits (in ascending index) to `measurements`, and
  // returns its CYCLE_LENGTHS line.
  template <class ForEachPoint>
  const std::string& format(int links, ForEachPoint for_each_point, std::string& measurements) {
    std::string& line = measurements;
    line += decimal_text(links);
    line += " links, ";
    int counts[3] = {0, 0, 0};
    // Each number is copied as a block of the widest size, into room that
    // only grows: most of a cycle's bytes are these.
    const std::size_t widest = census_texts::kWidestNumber;
    const char* const numbers = texts->numbers.data();
    std::size_t end = 0;
    for_each_point([&](int i) {
      if (end + widest > room.size()) room.resize(2 * room.size() + widest);
      std::memcpy(room.data() + end, numbers + texts->number_at[i], widest);
      end += texts->number_size[i];
      ++counts[static_cast<int>(texts->classes[i])];
    });
    line.append(room.data(), end);
    line += '\n';

    line += "n_a = ";
    line += decimal_text(counts[0]);
    line += ", n_b = ";
    line += decimal_text(counts[1]);
    line += ", n_bound = ";
    line += decimal_text(counts[2]);
    line += '\n';

    const std::string& length =
        length_text(physical_length(links, counts[0], counts[1], counts[2]));
    line += "physical length = ";
    line += length;
    return length;
  }

 private:
  // Formatted by a stream with the output streams' settings, so every
  // float prints exactly as operator<< prints it there; cached by value.
  const std::string& length_text(float length) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &length, sizeof bits);
    auto found = lengths_seen.find(bits);
    if (found != lengths_seen.end()) return found->second;
    std::ostringstream text;
    text.copyfmt(length_format);
    text << length << '\n';
    return lengths_seen.emplace(bits, text.str()).first->second;
  }

  const census_texts* texts;
  std::vector<char> room;  // the numbers of the first line, as they are copied
  std::ostringstream length_format;
  std::unordered_map<std::uint32_t, std::string> lengths_seen;
};

class census_lines {
 public:
  // The three measurement lines of a cycle go to `measurement_lines`, its
  // length to CYCLE_LENGTHS, whose flush writes out whatever the output
  // buffers hold that is due; where lines must go one by one, TRACE's
  // buffer writes them so.
  template <class T>
  census_lines(setlib::setmanager<T>& manager, std::ostream& measurement_lines)
      : measurements(&measurement_lines), texts(new census_texts(manager)), own(*texts) {}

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

  // The measurement lines go to `out` from here on.
  void measure_into(std::ostream& out) { measurements = &out; }

  // A formatter for another thread, whose lines write_formatted writes.
  std::unique_ptr<census_formatter> formatter() const {
    return std::unique_ptr<census_formatter>(new census_formatter(*texts));
  }

  // Writes the lines of cycles formatted elsewhere, in their order: their
  // measurement lines, and their CYCLE_LENGTHS lines. A flush after many
  // lines is as good as one after each: the output buffers write lines
  // whole, and one by one where they must.
  void write_formatted(const std::string& measurement_text, const std::string& length_text) {
    measurements->write(measurement_text.data(),
                        static_cast<std::streamsize>(measurement_text.size()));
    write_flushed_line(lengths, length_text);
  }

 private:
  template <class ForEachPoint>
  const std::string& write_lines(int links, ForEachPoint for_each_point) {
    line.clear();
    const std::string& length = own.format(links, for_each_point, line);
    measurements->write(line.data(), static_cast<std::streamsize>(line.size()));
    write_flushed_line(lengths, length);
    return length;
  }

  std::ostream* measurements;
  std::unique_ptr<const census_texts> texts;
  census_formatter own;
  std::string line;
};

#endif
