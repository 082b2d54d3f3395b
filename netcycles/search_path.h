// The path of the fast search from one start point: which points lie on it
// and where, what each prefix of it holds, and how far each position's
// neighbour scan has come. Each search has its own, so that searches can
// run side by side.
#ifndef NETCYCLES_SEARCH_PATH_H
#define NETCYCLES_SEARCH_PATH_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/live_points.h"
#include "netcycles/point_hash.h"
#include "netcycles/search_globals.h"
#include "netcycles/two_link_runs.h"

class search_path {
 public:
  search_path(const compact_adjacency& graph, const live_points& live, int n)
      : graph(graph),
        live(live),
        runs(graph, n),
        on_path_marks(static_cast<std::size_t>(n), 0),
        positions(static_cast<std::size_t>(n), 0),
        links_to_path_count(static_cast<std::size_t>(n), 0),
        start_neighbours(static_cast<std::size_t>(n), 0) {}

  // Marks the neighbours of the start point s, before the search from s
  // (on) and after it (off).
  void mark_start_neighbours(int s, bool on) {
    for (const int* u = graph.begin(s); u != graph.end(s); ++u) start_neighbours[*u] = on;
  }

  // Puts v at position k of the path (1 for the start point). Its links
  // are counted once the search goes on from it (settle): most points
  // pushed last end their scan at once, at the start or a chord.
  void push(int v, int k) {
    settle();
    sequence[k] = v;
    on_path_marks[v] = 1;
    positions[v] = k;
    push_numbers[k] = ++pushes;
    hashes[k] = (k > 1 ? hashes[k - 1] : 0) + mix_point(v);
    // Besides the link to the previous point and the closing link to the
    // start, every link of v to the path is a chord.
    chords[k] = k <= 2 ? 0 : chords[k - 1] + links_to_path_count[v] - 1 - start_neighbours[v];
    counted[k] = 0;
    uncounted = k;
    scan[k] = live.first_live(v);
    scan_end[k] = graph.end(v);
    run_firsts[k] = k;
  }
  // Counts the links of the point pushed last: before any count is read
  // again (the next push, the region walks of dead-branch pruning).
  void settle() {
    if (uncounted == 0) return;
    count_links(sequence[uncounted], +1);
    counted[uncounted] = 1;
    uncounted = 0;
  }
  // Goes on from the point at position k (k >= 2) along a run of points of
  // two links each: while the last point has two links, its one way on
  // leads to a point of two links that is live, off the path and not the
  // start s, and the path stays within the limit, that point is pushed.
  // The search would push each in turn, with nothing else to try on the
  // way. Returns the position of the last point; pop_run takes the run
  // off again.
  int push_run(int s, int k) {
    const int first = k;
    const int* next = nullptr;
    const int* end = nullptr;
    runs.after(sequence[k], sequence[k - 1], &next, &end);
    const int* const from = next;
    for (; next != end && k < PATH_LIMIT; ++next) {
      const int x = *next;
      if (live.processed(x) || x == s || on_path_marks[x]) break;
      ++k;
      sequence[k] = x;
      on_path_marks[x] = 1;
      // A point's push number is what marks of dead regions rest on; one
      // left from an earlier push at this position could pass for it.
      push_numbers[k] = ++pushes;
    }
    if (k == first) return k;
    // The rest is read only for the run's last point: the others have no
    // link to a point off the path, no chord (their links are to the
    // points before and after them, at most the start), and the search
    // goes on from the last point only.
    const int last = sequence[k];
    positions[last] = k;
    hashes[k] = hashes[first] + runs.mixed(from, next);
    chords[k] = chords[first];
    scan[k] = live.first_live(last);
    scan_end[k] = graph.end(last);
    run_firsts[k] = first;
    // The run's first point is never counted: its links are to points on
    // the path. The last one's are counted once the search goes on.
    counted[k] = 0;
    uncounted = k;
    return k;
  }
  // Takes off the run that ends at position k, or the point there when it
  // was pushed alone. Returns the position before it.
  int pop_run(int k) {
    const int first = run_firsts[k];
    if (k > first) {
      uncount(k);
      for (int j = k; j > first; --j) on_path_marks[sequence[j]] = 0;
    }
    pop(first);
    return first - 1;
  }
  // Takes the point at position k off the path.
  void pop(int k) {
    on_path_marks[sequence[k]] = 0;
    uncount(k);
  }

  // The point at position k, 1 for the start.
  int at(int k) const { return sequence[k]; }
  // The points from position 1 on, in path order.
  const int* points() const { return sequence + 1; }
  // Gives the points at positions 1 to k new push numbers, as if they had
  // just been pushed: marks that rest on their earlier pushes lapse.
  void renumber(int k) {
    for (int j = 1; j <= k; ++j) push_numbers[j] = ++pushes;
  }

  bool on_path(int v) const { return on_path_marks[v] != 0; }
  // One flag a point, set for the points on the path. Handed to the cycle
  // index, which reads an offered cycle's points from it.
  std::vector<char>& marks() { return on_path_marks; }
  // Position of a point on the path, 1 for the start.
  int position(int v) const { return positions[v]; }
  // Links of a live point v to the points on the path.
  int links_to_path(int v) const { return links_to_path_count[v]; }
  bool next_to_start(int v) const { return start_neighbours[v] != 0; }

  // Order-independent hash of the path's first k points.
  std::uint64_t hash(int k) const { return hashes[k]; }
  // Whether the first k points have links besides the path's own.
  bool has_chord(int k) const { return chords[k] != 0; }
  // Counts the pushes: the point at position k is still the one pushed as
  // number push_number(k) while the two agree.
  std::uint64_t push_number(int k) const { return push_numbers[k]; }

  // The same facts as plain arrays by point, for the region walks, which
  // read them at every step.
  const char* on_path_flags() const { return on_path_marks.data(); }
  const int* position_array() const { return positions.data(); }
  const int* links_to_path_array() const { return links_to_path_count.data(); }
  const char* next_to_start_flags() const { return start_neighbours.data(); }

  // The scan of the neighbours of the point at position k.
  bool scan_done(int k) const { return scan[k] == scan_end[k]; }
  int next_neighbour(int k) { return *scan[k]++; }

 private:
  void uncount(int k) {
    if (counted[k]) count_links(sequence[k], -1);
    if (uncounted == k) uncounted = 0;
  }

  void count_links(int v, int delta) {
    for (const int* w = live.first_live(v); w != graph.end(v); ++w)
      links_to_path_count[*w] += delta;
  }

  const compact_adjacency& graph;
  const live_points& live;  // where the scans of neighbours begin
  const two_link_runs runs;
  std::vector<char> on_path_marks;            // of each point: 1 while it is on the path
  std::vector<int> positions;                 // of each point on the path
  std::vector<int> links_to_path_count;       // of each live point, to the points on the path
  std::vector<char> start_neighbours;         // of each point: 1 for the start point's neighbours
  int sequence[MAX_LENGTH + 2] = {};          // the point at each position
  std::uint64_t hashes[MAX_LENGTH + 2] = {};  // of the first k points
  int chords[MAX_LENGTH + 2] = {};  // links among the first k points beyond the path's own
  std::uint64_t push_numbers[MAX_LENGTH + 2] = {};  // of the point at each position
  std::uint64_t pushes = 0;                         // made so far, from every start point
  const int* scan[MAX_LENGTH + 2] = {};      // the next neighbour of the point at each position
  const int* scan_end[MAX_LENGTH + 2] = {};  // the end of its neighbours
  int run_firsts[MAX_LENGTH + 2] = {};       // of each position: where its run began
  char counted[MAX_LENGTH + 2] = {};         // of each position: its point's links are counted
  int uncounted = 0;  // the position of the point pushed last while its links are not counted
};

#endif
