/*
 * Turns each kept cycle into one CSV row, flushed as it is written. write_row has ring_order
 * arrange the members, then joins the fields in the header's order. Names, neighbour lists and
 * flags must be filled by prepare before the first row.
 */
#include "netcycles/cycle_table.h"

#include "netcycles/line_text.h"

cycle_table* CYCLE_TABLE = nullptr;

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // An inner quote is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::vector<int> ring_order(int start, const std::vector<int>& members,
                            const compact_adjacency& graph, std::vector<char>& in_cycle) {
  // Flags must all be zero on entry; only the members' are cleared again before returning.
  for (const int v : members) in_cycle[v] = 1;
  std::vector<int> ring;
  ring.reserve(members.size());
  ring.push_back(start);
  // Neighbour lists are ascending, so the first ring neighbour found is
  // the one of lower index.
  int previous = -1;
  int current = start;
  // With links 2-5, 5-9, 9-7, 7-2 and start 2, the ring is 2 5 9 7.
  while (ring.size() < members.size()) {
    int next = -1;
    for (const int* w = graph.begin(current); w != graph.end(current); ++w)
      if (in_cycle[*w] && *w != previous && *w != start) {
        next = *w;
        break;
      }
    if (next < 0) break;  // not a ring: cannot happen for a kept cycle
    ring.push_back(next);
    previous = current;
    current = next;
  }
  for (const int v : members) in_cycle[v] = 0;
  return ring;
}

void cycle_table::open(const std::string& path) {
  out.open(path);
  if (out.is_open()) write_flushed_line(out, "start,points,length,ring\n");
}

void cycle_table::write_row(int start, const std::string& length_line) {
  const std::vector<int> ring = ring_order(start, members, graph, in_cycle);
  std::string points;
  for (const int v : ring) {
    if (!points.empty()) points += ' ';
    points += names[v];
  }
  row = csv_field(names[start]);
  row += ',';
  row += decimal_text(static_cast<int>(members.size()));
  row += ',';
  // Leaves off the '\n', which would end the row before its points.
  row.append(length_line, 0, length_line.size() - 1);
  row += ',';
  row += csv_field(points);
  row += '\n';
  write_flushed_line(out, row);
}
