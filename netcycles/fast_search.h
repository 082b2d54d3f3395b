// The chordless cycle search without a set operation per step: neighbour
// lists taken once, path membership in flag arrays, an explicit stack, and
// the collection index of cycle_index.h. Every set is created and destroyed
// in the same order as by the literal search, so slots, the census order
// and every line stay the same.
//
// It leaves out branches that create no set that lasts and write no line:
// those from which no neighbour of the start can be reached (may_matter),
// and those whose every closing contains one closed before
// (closes_only_larger), unless a path in them can pass MAX_LENGTH.
#ifndef NETCYCLES_FAST_SEARCH_H
#define NETCYCLES_FAST_SEARCH_H

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "netcycles/cycle_index.h"
#include "netcycles/cycle_report.h"
#include "netcycles/limit_lines.h"
#include "netcycles/path_bound.h"
#include "netcycles/physical_length.h"
#include "netcycles/search_globals.h"
#include "network/build_variants.h"
#include "network/points.h"
#include "network/streams.h"
#include "setlib/setmanager.h"

// The state of the search from one start point, kept in flat arrays.
struct search_state {
  const compact_adjacency& graph;
  std::vector<char> processed;
  std::vector<char> on_path;
  std::vector<int> path_links;       // links of each point to path points
  std::vector<char> next_to_start;   // the start point's neighbours
  std::uint64_t hash[MAX_LENGTH + 2];  // of the path's first k points
  int chords[MAX_LENGTH + 2];  // links among the first k points beyond the path's own
  const int* scan[MAX_LENGTH + 2];  // the next neighbour of the point at each position
  const int* scan_end[MAX_LENGTH + 2];

  // Dead regions: points from which the path can neither close nor grow
  // past MAX_LENGTH. Such a mark holds while the path point at position
  // dead_depth[v] is still the one pushed as push number dead_push[v].
  std::vector<int> position;  // of each path point
  std::vector<int> dead_depth;
  std::vector<unsigned long long> dead_push;
  std::vector<char> dead_sized;
  std::vector<int> longest_from;  // bounds the points of a path from each point
  unsigned long long push_number[MAX_LENGTH + 2];
  unsigned long long pushes = 0;
  std::vector<unsigned> seen;
  unsigned seen_stamp = 0;
  std::vector<int> queue;
  std::vector<int> limit_points;  // a path that passes MAX_LENGTH, ascending
  // Start points are taken in ascending index, so the processed points
  // are mostly those below live_from: each neighbour list is scanned from
  // its first neighbour past them, as they would only be skipped. (The
  // links to them are not counted either: nothing reads a processed
  // point's links to the path.)
  int live_from = 0;
  std::vector<const int*> first_live;

  search_state(const compact_adjacency& g, int n)
      : graph(g), processed(static_cast<std::size_t>(n), 0), on_path(static_cast<std::size_t>(n), 0),
        path_links(static_cast<std::size_t>(n), 0), next_to_start(static_cast<std::size_t>(n), 0),
        position(static_cast<std::size_t>(n), 0), dead_depth(static_cast<std::size_t>(n), 0),
        dead_push(static_cast<std::size_t>(n), 0), dead_sized(static_cast<std::size_t>(n), 0),
        longest_from(longest_path_bounds(g, n)), seen(static_cast<std::size_t>(n), 0) {
    queue.reserve(static_cast<std::size_t>(n));
    first_live.resize(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v) first_live[static_cast<std::size_t>(v)] = g.begin(v);
  }

  void mark_processed(int s) {
    processed[static_cast<std::size_t>(s)] = 1;
    --unprocessed;
    const int n = static_cast<int>(processed.size());
    for (; live_from < n && processed[static_cast<std::size_t>(live_from)]; ++live_from)
      for (const int* u = graph.begin(live_from); u != graph.end(live_from); ++u) {
        const int*& first = first_live[static_cast<std::size_t>(*u)];
        while (first != graph.end(*u) && *first <= live_from) ++first;
      }
  }

  // The test costs a walk over w's region. Where it rarely finds dead
  // regions (well-connected networks) it is made less and less often;
  // skipping it is always safe, only slower.
  long long credit = 0;
  long long cooldown = 0;
  long long cooldown_length = 1;
  bool worth_checking() {
    if (cooldown == 0) return true;
    --cooldown;
    return false;
  }
  void settle_credit() {
    if (credit < -4096) {
      cooldown = cooldown_length;
      if (cooldown_length < (1 << 20)) cooldown_length *= 2;
      credit = 0;
    } else if (credit > 4096) {
      cooldown_length = 1;
      credit = 0;
    }
  }

  // What searching a dead region in full would cost, roughly: a step a
  // point where it is a tree, doubling with every independent cycle in it.
  static long long dead_region_cost(long long points, long long links) {
    const long long cycles = std::max(0ll, links - points + 1);
    return points << std::min(cycles, 20ll);
  }

  // Starts a walk of the region around w: w queued and seen, nothing else.
  void start_walk(int w) {
    if (++seen_stamp == 0) {
      std::fill(seen.begin(), seen.end(), 0);
      seen_stamp = 1;
    }
    queue.clear();
    queue.push_back(w);
    seen[w] = seen_stamp;
  }

  bool marked_dead(int v, int depth) const {
    const int d = dead_depth[v];
    return d != 0 && d <= depth && push_number[d] == dead_push[v];
  }

  // Whether no path through w, after the path's `depth` points, can pass
  // MAX_LENGTH: too few points are left, or the paths from w are too short.
  bool limit_free(int w, int depth) const {
    // At depth 1, w may be processed and is then not among the unprocessed.
    return depth + unprocessed_off_path(depth) + processed[static_cast<std::size_t>(w)] <= MAX_LENGTH ||
           depth + longest_from[static_cast<std::size_t>(w)] <= MAX_LENGTH;
  }

  // Whether extending the path of `depth` points by w can have any effect:
  // a closing that keeps a set (some unprocessed neighbour of the start,
  // off the path, is reachable from w avoiding the path and processed
  // points) or the limit lines (enough such points to pass MAX_LENGTH).
  // A branch without either creates no set and writes no line. When w's
  // region is dead, all of it is marked so.
  bool may_matter(int w, int depth) {
    const bool no_limit = limit_free(w, depth);
    if (marked_dead(w, depth) && (dead_sized[w] || no_limit)) return false;
    // At depth 1, w is the processed second point itself.
    const bool can_close = depth >= 2 && !processed[CYCLE_SEQ[2]];
    if (!can_close && no_limit) return false;
    // Where the limit cannot be passed, points whose closings would all be
    // dropped (see closes_only_larger) are as good as blocked. Otherwise the
    // whole region is walked, and counted.
    const bool skip_dropping = can_close && no_limit;
    bool markable = true;
    start_walk(w);
    int border = 0;
    long long link_ends = 0;  // within the region, each link counted from both ends
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const int v = queue[head];
      --credit;
      if (skip_dropping && v != w && path_links[v] > 0) {
        const int after = dropping_border(v, w, depth);
        if (after > 0) {
          if (after > depth) markable = false;
          if (after > border) border = after;
          continue;
        }
      }
      if (can_close && next_to_start[v]) {
        settle_credit();
        return true;
      }
      for (const int* x = graph.begin(v); x != graph.end(v); ++x) {
        if (on_path[*x]) {
          if (position[*x] > border) border = position[*x];
        } else if (!processed[*x]) {
          ++link_ends;
          if (seen[*x] == seen_stamp) continue;
          seen[*x] = seen_stamp;
          queue.push_back(*x);
          // A neighbour of the start that keeps its closings ends the walk
          // here rather than when its turn comes.
          if (can_close && next_to_start[*x] &&
              !(skip_dropping && path_links[*x] > 0 && dropping_border(*x, w, depth) > 0)) {
            settle_credit();
            return true;
          }
          // Enough points to pass MAX_LENGTH: no need to see the rest.
          if (!no_limit && depth + static_cast<int>(queue.size()) > MAX_LENGTH) {
            settle_credit();
            return true;
          }
        }
      }
    }
    credit += dead_region_cost(static_cast<long long>(queue.size()), link_ends / 2);
    settle_credit();
    // Marks made where no closing could count would not hold elsewhere,
    // nor those that rest on w, which is not on the path. A mark of a whole
    // region, counted, also bounds any later path into it; the others
    // hold only where the limit cannot be passed anyway.
    if (!can_close || !markable) return false;
    for (int v : queue) {
      dead_depth[v] = border;
      dead_push[v] = push_number[border];
      dead_sized[v] = !skip_dropping;
    }
    return false;
  }

  // Whether putting w after the path's `depth` points makes every closing
  // below it contain a cycle offered before. That is so when w is linked
  // to a path point v_j (2 <= j < depth) that the search left for a later
  // neighbour, v_{j+1} > w: the branch v_j, w came first, and the closings
  // below w, short-cut through the link v_j w, were closed there already.
  // Whatever an earlier closing left in the collection lies inside it, so
  // every larger closing is dropped.
  bool closes_only_larger(int w, int depth) const {
    // Besides its links to the path's last point and to the start, w
    // needs another one; the last point itself, followed by w, never counts.
    return path_links[w] - next_to_start[w] >= 2 && dropping_border(w, w, depth) > 0;
  }

  // For a point v off the path, with w to follow the path's `depth`
  // points: the position of a path point whose link makes v's closings
  // dropped (as closes_only_larger), 0 if there is none.
  int dropping_border(int v, int w, int depth) const {
    for (const int* x = graph.begin(v); x != graph.end(v); ++x) {
      if (!on_path[*x]) continue;
      const int j = position[*x];
      if (j < 2) continue;
      const int next = j < depth ? CYCLE_SEQ[j + 1] : w;
      if (v < next) return j + 1;
    }
    return 0;
  }

  // Whether a path through w, after `depth` points, can pass MAX_LENGTH:
  // whether enough points are reachable from w avoiding the path and
  // processed points.
  bool may_pass_limit(int w, int depth) {
    long long link_ends = 0;
    const bool exceeds = region_exceeds(w, MAX_LENGTH - depth, link_ends);
    if (!exceeds) credit += dead_region_cost(static_cast<long long>(queue.size()), link_ends / 2);
    settle_credit();
    return exceeds;
  }
  int unprocessed = 0;  // points not yet processed, the path's included
  int unprocessed_off_path(int depth) const {
    return unprocessed - depth + (depth >= 2 && processed[CYCLE_SEQ[2]] ? 1 : 0);
  }
  bool region_exceeds(int w, int most, long long& link_ends) {
    start_walk(w);
    if (most < 1) return true;
    for (std::size_t head = 0; head < queue.size(); ++head)
      for (const int* x = graph.begin(queue[head]); x != graph.end(queue[head]); ++x) {
        if (on_path[*x] || processed[*x]) continue;
        ++link_ends;
        if (seen[*x] == seen_stamp) continue;
        seen[*x] = seen_stamp;
        queue.push_back(*x);
        --credit;
        if (static_cast<int>(queue.size()) > most) return true;
      }
    return false;
  }

  void link(int v, int delta) {
    for (const int* w = first_live[v]; w != graph.end(v); ++w) path_links[*w] += delta;
  }
  // Puts v at position k of the path.
  void push(int v, int k) {
    CYCLE_SEQ[k] = v;
    on_path[v] = 1;
    position[v] = k;
    push_number[k] = ++pushes;
    hash[k] = (k > 1 ? hash[k - 1] : 0) + mix_point(v);
    // Besides the link to the previous point and the closing link to the
    // start, every link of v to the path is a chord.
    chords[k] = k <= 2 ? 0 : chords[k - 1] + path_links[v] - 1 - next_to_start[v];
    link(v, +1);
    scan[k] = first_live[v];
    scan_end[k] = graph.end(v);
  }
  void pop(int k) {
    on_path[CYCLE_SEQ[k]] = 0;
    link(CYCLE_SEQ[k], -1);
  }
};

// Follows every path from the start point s through its neighbour at
// position 2, as the literal recursion does.
template <class T>
void search_from_second_point(int s, search_state& state, cycle_index& index,
                              setlib::setmanager<T>& manager) {
  // The depth from which every closing is dropped, 0 while none is known.
  int dropping_from = 0;
  int depth = 2;
  while (depth >= 2) {
    bool scan_ends = state.scan[depth] == state.scan_end[depth];
    if (!scan_ends) {
      const int w = *state.scan[depth]++;
      if (state.processed[w]) continue;
      if (w == s) {
        if (depth <= 2) continue;
        // Of the path, only the point at position 2 can be processed.
        if (!state.processed[CYCLE_SEQ[2]] && dropping_from == 0)
          index.offer(CYCLE_SEQ + 1, depth, state.hash[depth], state.chords[depth] != 0, manager);
        scan_ends = true;
      } else if (w == CYCLE_SEQ[depth - 1]) {
        continue;
      } else if (state.on_path[w]) {
        scan_ends = true;  // w is a chord end
      } else {
        if (depth + 1 > MAX_LENGTH) {
          CYCLE_SEQ[depth + 1] = w;
          marked_points_ascending(state.on_path, w, state.limit_points);
          write_limit_lines(state.limit_points, manager);
          continue;
        }
        if (PRUNE_DEAD_BRANCHES) {
          if (dropping_from != 0) {
            // Only the limit lines can come of this branch. Its region
            // was walked where the dropping began.
            if (state.limit_free(w, depth)) continue;
          } else if (state.closes_only_larger(w, depth)) {
            if (state.limit_free(w, depth)) continue;
            if (state.worth_checking() && !state.may_pass_limit(w, depth)) continue;
            dropping_from = depth + 1;
          } else if (state.worth_checking() && !state.may_matter(w, depth)) {
            continue;
          }
        }
        ++depth;
        state.push(w, depth);
        continue;
      }
    }
    if (depth == dropping_from) dropping_from = 0;
    state.pop(depth);
    --depth;
  }
}

template <class T>
int chordless_cycles_fast(setlib::setid points, int* length, setlib::setmanager<T>& manager) {
  const int n = manager.get_universe_size();
  compact_adjacency graph;
  graph.build(manager, n, [](int v) { return POINT[v].NBHD; });
  // Large arrays: kept off the stack.
  const std::unique_ptr<search_state> state_holder(new search_state(graph, n));
  search_state& state = *state_holder;
  // Paths that break that order are left by closes_only_larger.
  cycle_index index(graph, n, state.on_path, PRUNE_DEAD_BRANCHES);
  std::vector<int> starts;
  manager.for_each_index(points, [&](int s) { starts.push_back(s); });

  state.unprocessed = n;
  for (int s : starts) {
    CYCLE_LENGTH = 1;
    S_SET[s] = manager.create_col();
    index.reset(S_SET[s]);
    // The path set itself is never read here, but it takes its set slot.
    const setlib::setid cycle_prefix = manager.create_set();
    manager.add_index_to_set(s, cycle_prefix);
    write_begin_lines(s, manager);
    for (const int* u = graph.begin(s); u != graph.end(s); ++u) state.next_to_start[*u] = 1;
    state.push(s, 1);
    for (const int* u = graph.begin(s); u != graph.end(s); ++u) {
      // Through a processed second point no closing keeps a set; such a
      // branch matters only if it can pass MAX_LENGTH.
      if (PRUNE_DEAD_BRANCHES && state.processed[*u] && !state.may_matter(*u, 1)) continue;
      state.push(*u, 2);
      search_from_second_point(s, state, index, manager);
    }
    state.pop(1);
    for (const int* u = graph.begin(s); u != graph.end(s); ++u) state.next_to_start[*u] = 0;
    state.mark_processed(s);
    manager.add_index_to_set(s, PROCESSED_NODES);
  }

  return run_census(starts, length, manager);
}

#endif
