// Dead-branch pruning of the fast search: the branches that create no set
// that lasts and write no line are left out. Those are the branches from
// which no neighbour of the start can be reached, or none by steps that the
// search would take and with a closing that is kept (may_matter), and those
// whose every closing contains one closed before (closes_only_larger),
// unless a path in them can pass the path limit.
#ifndef NETCYCLES_DEAD_BRANCHES_H
#define NETCYCLES_DEAD_BRANCHES_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/live_points.h"
#include "netcycles/path_bound.h"
#include "netcycles/search_globals.h"
#include "netcycles/search_path.h"
#include "netcycles/start_distance.h"

// Decides how often the region tests run. A test costs a walk over a
// region and pays off when it finds the region dead, which saves searching
// it. Where the tests rarely pay off (well-connected networks) they are
// skipped for longer and longer runs; skipping one is always safe, only
// slower.
class region_test_rate {
 public:
  region_test_rate() = default;
  // With `shared`, the length of the next run of tests to skip is learnt
  // with every rate that shares it: the searches of a run on threads each
  // see a share of the tests, and alone each would learn it again, at the
  // cost of the walks that do not pay. One rate alone decides as without.
  explicit region_test_rate(std::atomic<long long>* shared) : shared(shared) {}

  // Whether to make the next test, or skip it.
  bool test_now() {
    if (tests_to_skip == 0) return true;
    --tests_to_skip;
    return false;
  }
  void spent(long long steps) { net_savings -= steps; }
  void saved(long long steps) { net_savings += steps; }
  // After a test: once the tests have cost 4096 steps more than they saved,
  // skip the next run of them, each run twice the last; once they have
  // saved 4096 more, go back to runs of one.
  void decide_skipping() {
    if (net_savings < -4096) {
      long long run =
          shared != nullptr ? std::max(1ll, shared->load(std::memory_order_relaxed)) : skip_run;
      tests_to_skip = run;
      if (run < (1 << 20)) run *= 2;
      set_skip_run(run);
      net_savings = 0;
    } else if (net_savings > 4096) {
      set_skip_run(1);
      net_savings = 0;
    }
  }

 private:
  void set_skip_run(long long run) {
    if (shared != nullptr)
      shared->store(run, std::memory_order_relaxed);
    else
      skip_run = run;
  }

  long long net_savings = 0;  // steps saved less steps spent, since the last decision
  long long tests_to_skip = 0;
  long long skip_run = 1;                    // tests to skip the next time they do not pay
  std::atomic<long long>* shared = nullptr;  // skip_run, where shared
};

class dead_branch_pruner {
 public:
  dead_branch_pruner(const compact_adjacency& graph, const live_points& live,
                     const search_path& path, int n)
      : graph(graph),
        live(live),
        path(path),
        dead_depth(static_cast<std::size_t>(n), 0),
        dead_push(static_cast<std::size_t>(n), 0),
        dead_kind(static_cast<std::size_t>(n), 0),
        longest_from(longest_path_bounds(graph, n)),
        seen(static_cast<std::size_t>(n), 0),
        seen_with_chord(static_cast<std::size_t>(n), 0),
        walk_states(2 * static_cast<std::size_t>(n)) {
    queue.reserve(static_cast<std::size_t>(n));
    for (int b = 0; b < kBands; ++b) rates[b] = region_test_rate(&shared_skip_runs[b]);
  }

  // Under a ring-size bound, the walks see only the points within that
  // many links of the start: every point of a cycle short enough to count
  // is.
  void bound_by(const start_distance* distance) { bound = distance; }

  // Whether the region test for the next branch, after the path's `depth`
  // points, is worth its walk now. Deeper branches are smaller, and tests
  // there pay off otherwise, so each band of depths keeps a rate of its
  // own. (Under a ring-size bound, the paths cut are counted, and that
  // count rests on which tests are made: there one rate decides, as it
  // always has.)
  bool test_now(int depth) {
    current = &rates[LIMIT_LINES ? std::min(depth / kDepthsABand, kBands - 1) : 0];
    return current->test_now();
  }
  // Forgets what the tests have paid so far, so that a branch searched
  // from here decides as it would on its own: with a rate of its own, as a
  // ring-size bound needs (see test_now).
  void restart_rate() {
    for (region_test_rate& r : rates) r = region_test_rate();
  }

  // Whether no path through w, after the path's `depth` points, can pass
  // the path limit: too few points are left, or the paths from w are too short.
  bool limit_free(int w, int depth) const {
    // Under a ring-size bound no limit line is written: a path that passes
    // it has no effect at all.
    if (!LIMIT_LINES) return true;
    // At depth 1, w may be processed and is then not among the unprocessed.
    return depth + unprocessed_off_path(depth) + live.processed(w) <= PATH_LIMIT ||
           depth + longest_from[w] <= PATH_LIMIT;
  }

  // Whether extending the path of `depth` points by w can have any effect:
  // a closing that keeps a set (some unprocessed neighbour of the start,
  // off the path, is reachable from w avoiding the path and processed
  // points) or the limit lines (enough such points to pass the path limit).
  // A branch without either creates no set and writes no line. When w's
  // region is dead, all of it is marked so.
  bool may_matter(int w, int depth) {
    const bool no_limit = limit_free(w, depth);
    if (marked_dead(w, depth) && (dead_kind[w] == kSizedMark || no_limit)) return false;
    // At depth 1, w is the processed second point itself.
    const bool can_close = depth >= 2 && !live.processed(path.at(2));
    if (!can_close && no_limit) return false;
    // Where the limit cannot be passed, points whose closings would all be
    // dropped (see closes_only_larger) are as good as blocked. Otherwise the
    // whole region is walked, and counted.
    const bool skip_dropping = can_close && no_limit;
    // Then only the closings count, and the walk can follow the search's
    // own order. (Under a ring-size bound the paths cut are counted, and
    // that count rests on what this plain walk leaves out.)
    if (skip_dropping && LIMIT_LINES) return reaches_kept_closing(w, depth);
    bool markable = true;
    start_walk(w);
    // Plain pointers, taken once: the flags are chars, through which any
    // store could change the vectors' own fields as far as the compiler
    // knows.
    const char* const on_path = path.on_path_flags();
    const int* const position = path.position_array();
    const int* const links_to_path = path.links_to_path_array();
    const char* const next_to_start = path.next_to_start_flags();
    const char* const processed = live.processed_flags();
    unsigned* const seen_by = seen.data();
    const unsigned stamp = seen_stamp;
    const int* const targets = graph.targets.data();
    const int* const offsets = graph.offsets.data();
    int border = 0;
    long long link_ends = 0;  // within the region, each link counted from both ends
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const int v = queue[head];
      current->spent(1);
      if (skip_dropping && v != w && links_to_path[v] > 0) {
        const int after = dropping_border(v, w, depth);
        if (after > 0) {
          if (after > depth) markable = false;
          if (after > border) border = after;
          continue;
        }
      }
      if (can_close && next_to_start[v]) {
        current->decide_skipping();
        return true;
      }
      for (const int *x = targets + offsets[v], *end = targets + offsets[v + 1]; x != end; ++x) {
        if (on_path[*x]) {
          if (position[*x] > border) border = position[*x];
        } else if (!processed[*x] && within_bound(*x)) {
          ++link_ends;
          if (seen_by[*x] == stamp) continue;
          seen_by[*x] = stamp;
          queue.push_back(*x);
          // A neighbour of the start that keeps its closings ends the walk
          // here rather than when its turn comes.
          if (can_close && next_to_start[*x] &&
              !(skip_dropping && links_to_path[*x] > 0 && dropping_border(*x, w, depth) > 0)) {
            current->decide_skipping();
            return true;
          }
          // Enough points to pass the path limit: no need to see the rest.
          if (!no_limit && depth + static_cast<int>(queue.size()) > PATH_LIMIT) {
            current->decide_skipping();
            return true;
          }
        }
      }
    }
    current->saved(dead_region_cost(static_cast<long long>(queue.size()), link_ends / 2));
    current->decide_skipping();
    // Marks made where no closing could count would not hold elsewhere,
    // nor those that rest on w, which is not on the path. A mark of a whole
    // region, counted, also bounds any later path into it; the others
    // hold only where the limit cannot be passed anyway.
    if (!can_close || !markable) return false;
    for (int v : queue) {
      dead_depth[v] = border;
      dead_push[v] = path.push_number(border);
      dead_kind[v] = skip_dropping ? kPlainMark : kSizedMark;
    }
    return false;
  }

  // Whether a path that puts w after the path's `depth` points can close a
  // cycle that the collection keeps; marks w's region dead where none can.
  // The walk from w takes only the steps that the search could take:
  // - Neighbours ascend, and a point's scan ends at its first neighbour on
  //   the path other than the one before it (a chord end). So from v, a
  //   path goes on only to a neighbour below v's lowest neighbour on the
  //   path, the last point not counted for w itself. Points that join the
  //   path later only lower that bound.
  // - A closing with a chord whose last point comes before the second point
  //   is dropped at once (cycle_index::offer). Once the path with w has a
  //   chord, or a route of the walk has gained one by a link to the path,
  //   only the start's neighbours above the second point count. So a point
  //   is seen twice at most: reached without a chord, and with.
  bool reaches_kept_closing(int w, int depth) {
    const char* const on_path = path.on_path_flags();
    const int* const position = path.position_array();
    const int* const links_to_path = path.links_to_path_array();
    const char* const next_to_start = path.next_to_start_flags();
    const char* const processed = live.processed_flags();
    const int* const targets = graph.targets.data();
    const int* const offsets = graph.offsets.data();
    const unsigned stamp = next_stamp();
    unsigned* const seen_plain = seen.data();
    unsigned* const seen_chorded = seen_with_chord.data();
    const int last = path.at(depth);
    const int second = path.at(2);
    // A closing's chord status, as the path's points and its own links to
    // the path make it; its chords among its new points are not known.
    const auto chorded = [&](int v, bool before) {
      return before || links_to_path[v] - next_to_start[v] - (v == w ? 1 : 0) > 0;
    };
    // Each point at most twice: room enough, written through a pointer.
    int* const states = walk_states.data();
    std::size_t count = 0;
    const auto see = [&](int v, bool with_chord) {
      (with_chord ? seen_chorded : seen_plain)[v] = stamp;
      states[count++] = v << 1 | static_cast<int>(with_chord);
    };
    see(w, chorded(w, path.has_chord(depth)));
    long long link_ends = 0;
    bool markable = true;
    for (std::size_t head = 0; head < count; ++head) {
      const int v = states[head] >> 1;
      const bool with_chord = (states[head] & 1) != 0;
      current->spent(1);
      if (v != w && links_to_path[v] > 0 && dropping_border(v, w, depth) > 0) continue;
      if (next_to_start[v]) {
        if (v == w || !with_chord || v > second) {
          current->decide_skipping();
          return true;
        }
        // A dropped closing here could be kept on a path without chords.
        markable = false;
        continue;
      }
      for (const int *x = targets + offsets[v], *end = targets + offsets[v + 1]; x != end; ++x) {
        if (on_path[*x]) {
          if (v == w && *x == last) continue;
          break;  // the chord end that ends v's scan
        }
        if (processed[*x]) continue;
        ++link_ends;
        const bool gains_chord = chorded(*x, with_chord);
        if (seen_plain[*x] == stamp || (gains_chord && seen_chorded[*x] == stamp)) continue;
        see(*x, gains_chord);
        if (next_to_start[*x] && (!gains_chord || *x > second) &&
            !(links_to_path[*x] > 0 && dropping_border(*x, w, depth) > 0)) {
          current->decide_skipping();
          return true;
        }
      }
    }
    current->saved(dead_region_cost(static_cast<long long>(count), link_ends / 2));
    current->decide_skipping();
    if (!markable) return false;
    // The mark rests on the last path point that the region touches, as
    // may_matter's do.
    int border = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const int v = states[k] >> 1;
      const int after = v != w && links_to_path[v] > 0 ? dropping_border(v, w, depth) : 0;
      if (after > depth) return false;
      if (after > 0) {
        border = std::max(border, after);
        continue;
      }
      if (links_to_path[v] > 0)
        for (const int *x = targets + offsets[v], *end = targets + offsets[v + 1]; x != end; ++x)
          if (on_path[*x]) border = std::max(border, position[*x]);
    }
    for (std::size_t k = 0; k < count; ++k) {
      const int v = states[k] >> 1;
      dead_depth[v] = border;
      dead_push[v] = path.push_number(border);
      dead_kind[v] = kOrderedMark;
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
    return path.links_to_path(w) - path.next_to_start(w) >= 2 && dropping_border(w, w, depth) > 0;
  }

  // Whether a path through w, after `depth` points, can pass the path limit:
  // whether enough points are reachable from w avoiding the path and
  // processed points.
  bool may_pass_limit(int w, int depth) {
    long long link_ends = 0;
    const bool exceeds = region_exceeds(w, PATH_LIMIT - depth, link_ends);
    if (!exceeds)
      current->saved(dead_region_cost(static_cast<long long>(queue.size()), link_ends / 2));
    current->decide_skipping();
    return exceeds;
  }

 private:
  // Not by the links left at this depth: a region marked dead must stay so
  // for any later path that reaches it, however long.
  bool within_bound(int v) const { return bound == nullptr || bound->to_start(v) <= PATH_LIMIT; }

  // What searching a dead region in full would cost, roughly: a step a
  // point where it is a tree, doubling with every independent cycle in it.
  static long long dead_region_cost(long long points, long long links) {
    const long long cycles = std::max(0ll, links - points + 1);
    return points << std::min(cycles, 20ll);
  }

  // A stamp that no point's seen flags hold yet.
  unsigned next_stamp() {
    if (++seen_stamp == 0) {
      std::fill(seen.begin(), seen.end(), 0);
      std::fill(seen_with_chord.begin(), seen_with_chord.end(), 0);
      seen_stamp = 1;
    }
    return seen_stamp;
  }

  // Starts a walk of the region around w: w queued and seen, nothing else.
  void start_walk(int w) {
    next_stamp();
    queue.clear();
    queue.push_back(w);
    seen[w] = seen_stamp;
  }

  // A dead mark holds while the path point at position dead_depth[v] is
  // still the one pushed as push number dead_push[v].
  bool marked_dead(int v, int depth) const {
    const int d = dead_depth[v];
    return d != 0 && (d < depth || (d == depth && dead_kind[v] != kOrderedMark)) &&
           path.push_number(d) == dead_push[v];
  }

  // For a point v off the path, with w to follow the path's `depth`
  // points: the position of a path point whose link makes v's closings
  // dropped (as closes_only_larger), 0 if there is none.
  int dropping_border(int v, int w, int depth) const {
    for (const int* x = graph.begin(v); x != graph.end(v); ++x) {
      if (!path.on_path(*x)) continue;
      const int j = path.position(*x);
      if (j < 2) continue;
      const int next = j < depth ? path.at(j + 1) : w;
      if (v < next) return j + 1;
    }
    return 0;
  }

  // Unprocessed points off the path of `depth` points. Of the path, only
  // the point at position 2 can be processed.
  int unprocessed_off_path(int depth) const {
    return live.unprocessed() - depth + (depth >= 2 && live.processed(path.at(2)) ? 1 : 0);
  }

  // Whether more than `most` points are reachable from w avoiding the path
  // and processed points; counts the link ends it meets.
  bool region_exceeds(int w, int most, long long& link_ends) {
    start_walk(w);
    if (most < 1) return true;
    const char* const on_path = path.on_path_flags();
    const char* const processed = live.processed_flags();
    unsigned* const seen_by = seen.data();
    const unsigned stamp = seen_stamp;
    for (std::size_t head = 0; head < queue.size(); ++head)
      for (const int* x = graph.begin(queue[head]); x != graph.end(queue[head]); ++x) {
        if (on_path[*x] || processed[*x]) continue;
        ++link_ends;
        if (seen_by[*x] == stamp) continue;
        seen_by[*x] = stamp;
        queue.push_back(*x);
        current->spent(1);
        if (static_cast<int>(queue.size()) > most) return true;
      }
    return false;
  }

  const compact_adjacency& graph;
  const live_points& live;                // the walks avoid processed points
  const search_path& path;                // and the points on the path
  const start_distance* bound = nullptr;  // under a ring-size bound, the ball the walks keep to
  // Dead regions: points from which the path can neither close nor grow
  // past the path limit, marked with the path point they rest on (see
  // marked_dead), and by what walk.
  std::vector<int> dead_depth;
  std::vector<std::uint64_t> dead_push;
  // A plain walk's region; one walked in full and counted, whose mark also
  // bounds the region's paths, so that it holds where the limit could be
  // passed; or the ordered walk's (reaches_kept_closing), whose mark holds
  // only past its border point: right after it, a point of the region may
  // follow it, where the walk took it for a chord end.
  static constexpr char kPlainMark = 0, kSizedMark = 1, kOrderedMark = 2;
  std::vector<char> dead_kind;
  std::vector<int> longest_from;          // bounds the points of a path from each point
  std::vector<unsigned> seen;             // == seen_stamp: met by the current walk
  std::vector<unsigned> seen_with_chord;  // the same, for the ordered walk's routes with a chord
  unsigned seen_stamp = 0;
  std::vector<int> queue;        // the current walk's points, in the order met
  std::vector<int> walk_states;  // the ordered walk's: point << 1 | reached with a chord
  static constexpr int kBands = 16;
  static constexpr int kDepthsABand = 6;
  // What every search of the process has learnt of each band's tests.
  // Without a ring-size bound a test skipped or made changes how long a run
  // takes, never what it finds; under one, every task's rates are restarted
  // (restart_rate) and so their own.
  static inline std::atomic<long long> shared_skip_runs[kBands] = {};
  region_test_rate rates[kBands];     // by band of depths
  region_test_rate* current = rates;  // the band of the test made last
};

#endif
