// The two lines written when a path would pass MAX_LENGTH, built in a
// string: the same bytes and the same flushes as the stream form, handed
// to the stream a line at a time. A ring of thousands of points writes them
// for every start point, a flush every twelve names.
#ifndef NETCYCLES_LIMIT_LINES_H
#define NETCYCLES_LIMIT_LINES_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "netcycles/line_text.h"
#include "netcycles/search_globals.h"
#include "network/set_printer.h"
#include "network/streams.h"
#include "setlib/setmanager.h"

// The points marked in `on_path`, with `next` besides, in ascending index.
// A scan of the marks, eight at a time, costs less than sorting the path.
inline void marked_points_ascending(const std::vector<char>& on_path, int next,
                                    std::vector<int>& points) {
  points.clear();
  const std::size_t n = on_path.size();
  const char* const marks = on_path.data();
  const std::size_t extra = static_cast<std::size_t>(next);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, marks + i, sizeof word);
    if (word == 0 && (extra < i || extra >= i + 8)) continue;
    for (std::size_t k = i; k < i + 8; ++k)
      if (marks[k] || k == extra) points.push_back(static_cast<int>(k));
  }
  for (; i < n; ++i)
    if (marks[i] || i == extra) points.push_back(static_cast<int>(i));
}

// Writes the limit lines for the path of the points in `points`,
// ascending: the set layout of print_names, built line by line.
template <class T>
void write_limit_lines(const std::vector<int>& points, setlib::setmanager<T>& manager) {
  static std::string line;
  line.assign("Exceeded MAX_LENGTH  = ");
  line += decimal_text(MAX_LENGTH);
  line += '\n';
  write_flushed_line(trace, line);
  line.assign("cycle_prefix = ");
  lay_out_names(
      static_cast<int>(points.size()),
      [&](int k) -> const T& { return manager.element_at(points[k]); },
      [&](const auto& text) { line += text; },
      [&] {
        line += '\n';
        write_flushed_line(trace, line);
        line.clear();
      });
  line += '\n';
  write_flushed_line(trace, line);
}

#endif
