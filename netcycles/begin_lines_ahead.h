// Where no path can reach the limit, TRACE's search lines are the start
// points' BEGIN lines alone, all known before the search: a path has at
// most as many points as the network, and a ring-size bound writes no
// limit lines. TRACE then gets them all at once, and every census writes
// its measurement lines straight after them, instead of into a spool that
// TRACE would copy at the end of the run. Standard output still gets each
// BEGIN line when the search comes to it.
//
// A run cut short moves its measurement lines back to where the BEGIN lines
// that it had come to end, so that TRACE holds what it would have held.
#ifndef NETCYCLES_BEGIN_LINES_AHEAD_H
#define NETCYCLES_BEGIN_LINES_AHEAD_H

#include <sys/types.h>

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "netcycles/search_globals.h"
#include "network/output_file.h"
#include "network/set_printer.h"
#include "setlib/setmanager.h"

// A start point's BEGIN line, without its line end.
template <class T>
void print_begin_line(std::ostream& out, int s, setlib::setmanager<T>& manager) {
  out << "BEGIN cycle from ";
  print_point(out, s, manager);
}

class begin_lines_ahead {
 public:
  // Writes the BEGIN lines of `starts`, in their order, to `trace` where
  // that is sound (see above; `trace` must be a regular file, whose end can
  // be cut); returns whether it did.
  template <class T>
  bool write_all(output_file& trace, const std::vector<int>& starts,
                 setlib::setmanager<T>& manager) {
    if (LIMIT_LINES && manager.get_universe_size() > PATH_LIMIT) return false;
    if (!begins_at_end_of_regular_file(trace)) return false;
    std::ostringstream text;
    line_end.reserve(starts.size());
    off_t written = first_line;
    for (const int s : starts) {
      text.str("");
      print_begin_line(text, s, manager);
      text << '\n';
      const std::string line = text.str();
      trace << line << std::flush;
      written += static_cast<off_t>(line.size());
      line_end.push_back(written);
    }
    on = true;
    return true;
  }

  // Whether TRACE has every BEGIN line already.
  bool active() const { return on; }
  // The search has come to the next start point's BEGIN line.
  void note_written() { ++due; }

  // For a run cut short: TRACE keeps the BEGIN lines that the search came
  // to, and every measurement line after them. A failure is kept by
  // `trace`, as a failed write.
  void cut_to_due(output_file& trace);

 private:
  // Notes where the BEGIN lines start, once everything before them is in
  // the file.
  bool begins_at_end_of_regular_file(output_file& trace);

  bool on = false;
  off_t first_line = 0;
  std::vector<off_t> line_end;  // in TRACE, of each start point's line
  std::size_t due = 0;
  int reader = -1;  // TRACE, open for reading
};

extern begin_lines_ahead BEGIN_LINES_AHEAD;

#endif
