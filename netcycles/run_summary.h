// The summary that --summary asks for: one JSON object with the run's
// counts, parameters and bound, and whether it searched every start point.
// It is written whole, under a temporary name that is then renamed, so that
// a reader never meets half of it.
#ifndef NETCYCLES_RUN_SUMMARY_H
#define NETCYCLES_RUN_SUMMARY_H

#include <string>

#include "network/output_file.h"
#include "network/points.h"
#include "setlib/setmanager.h"

struct run_facts {
  bool complete = false;
  const char* stopped = "";  // why an incomplete run ended
  int points = 0;
  long long links = 0;
  int start_points_measured = 0;
  int max_length = 0;
  const int* length = nullptr;  // cycles by size, 0 to `sizes` - 1
  int sizes = 0;
};

// The object, with the current parameters and a line break at the end.
std::string summary_json(const run_facts& facts);
// The same, appended to `out`: no allocation while `out` has room.
void append_summary_json(const run_facts& facts, std::string& out);

// Each link once; a point is never its own neighbour.
template <class T>
long long count_links(setlib::setmanager<T>& manager) {
  long long ends = 0;
  for (int i = 0; i < manager.get_universe_size(); ++i)
    ends += manager.get_set_cardinality(POINT[i].NBHD);
  return ends / 2;
}

class run_summary {
 public:
  // Creates or empties the file at the start, as the other outputs are,
  // so that a run that ends early leaves no summary of an earlier one.
  void open(const std::string& path);
  const output_file& file() const { return placeholder; }
  bool wanted() const { return placeholder.is_open(); }

  void note_network(int points, long long links) {
    facts.points = points;
    facts.links = links;
  }
  void note_bound(int max_length) { facts.max_length = max_length; }

  // Writes the summary; on failure says why and returns false. Never
  // throws and allocates nothing, for the paths of a run cut short.
  bool write(bool complete, const char* stopped, int start_points_measured, const int* length,
             int sizes);

 private:
  output_file placeholder;
  run_facts facts;
  std::string temporary;  // the name written first, then renamed
  std::string text;
};

#endif
