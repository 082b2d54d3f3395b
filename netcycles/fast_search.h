// The chordless cycle search of the shipped netcycles: no set operation per
// step. Neighbour lists are taken once (compact_adjacency), the path lives
// in flag arrays (search_path) on an explicit stack, processed points are
// passed over (live_points), and offered cycles go through the collection
// index (cycle_index). Every set is created and destroyed in the same order
// as by the literal search, so slots, the census order and every line stay
// the same. Dead-branch pruning (dead_branches.h) leaves out the branches
// that create no lasting set and write no line.
#ifndef NETCYCLES_FAST_SEARCH_H
#define NETCYCLES_FAST_SEARCH_H

#include <memory>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/cycle_index.h"
#include "netcycles/cycle_report.h"
#include "netcycles/dead_branches.h"
#include "netcycles/limit_lines.h"
#include "netcycles/live_points.h"
#include "netcycles/numbered_cycle_store.h"
#include "netcycles/search_globals.h"
#include "netcycles/search_path.h"
#include "netcycles/start_distance.h"
#include "network/build_variants.h"
#include "network/interrupts.h"
#include "network/points.h"
#include "setlib/setmanager.h"

// Where a run's searches split into tasks that can run side by side: each
// start point's paths are grouped by their first `split_depth` points (2:
// by the second point; 3: by the second and third). A start point of many
// neighbours has enough groups of two.
inline int split_depth(const compact_adjacency& graph, int s) {
  return PATH_LIMIT < 3 || graph.end(s) - graph.begin(s) > 16 ? 2 : 3;
}

// The first points of each task of a start point, one list after another.
class task_prefixes {
 public:
  void add(const int* points, int length) {
    all.insert(all.end(), points, points + length);
    ends.push_back(all.size());
  }
  void clear() {
    all.clear();
    ends.assign(1, 0);
  }
  std::size_t count() const { return ends.size() - 1; }
  const int* prefix(std::size_t k) const { return all.data() + ends[k]; }
  int length(std::size_t k) const { return static_cast<int>(ends[k + 1] - ends[k]); }

 private:
  std::vector<int> all;
  std::vector<std::size_t> ends{0};
};

// What a search does with what it finds, for a search that runs alone:
// closed paths go to the collection index at once, limit lines to TRACE.
template <class T>
struct serial_findings {
  cycle_index& index;
  setlib::setmanager<T>& manager;
  numbered_cycle_store& sets;

  void offer(const int* points, int size, std::uint64_t hash, bool has_chord,
             std::vector<char>& marks) {
    index.offer(points, size, hash, has_chord, marks, sets);
  }
  void limit(const std::vector<int>& points) { write_limit_lines(points, manager); }
  void cut() { ++PATHS_CUT; }
  // A stop drops this start point's unfinished search; every line
  // written so far is whole.
  bool stopping() {
    stop_if_requested();
    return false;
  }
};

class fast_cycle_search {
 public:
  fast_cycle_search(const compact_adjacency& graph, int n)
      : graph(graph),
        live(graph, n),
        path(graph, live, n),
        pruner(graph, live, path, n),
        // Paths that break that order are left by closes_only_larger.
        index(graph, n, PRUNE_DEAD_BRANCHES),
        distance(graph, live, n) {}

  // Searches every path from the start point s and keeps its cycles in
  // `sets`, each with its slot in the set manager's hand-out; s is
  // processed afterwards.
  template <class T>
  void search_from(int s, setlib::setmanager<T>& manager, numbered_cycle_store& sets) {
    CYCLE_LENGTH = 1;
    index.reset();
    // The path set itself is never read here, but it takes its set slot.
    sets.pass_slot();
    write_begin_lines(s, manager);
    begin_start_point(s);
    // Under a ring-size bound the paths that a search cuts are counted,
    // and how many it meets depends on the branches that pruning leaves
    // out. So the branches are pruned as a run split into tasks prunes
    // them, whatever the number of threads: nothing above a task's first
    // points, and each task as if searched on its own.
    const int boundary = LIMIT_LINES ? 0 : split_depth(graph, s);
    serial_findings<T> findings{index, manager, sets};
    path.push(s, 1);
    path.settle();
    for (const int* u = graph.begin(s); u != graph.end(s); ++u) {
      // Through a processed second point no closing keeps a set; such a
      // branch matters only if it can pass the path limit.
      if (PRUNE_DEAD_BRANCHES && boundary == 0 && live.processed(*u) && !pruner.may_matter(*u, 1))
        continue;
      if (boundary == 2) start_task_here(1);
      path.push(*u, 2);
      follow(s, 2, boundary, findings);
    }
    path.pop(1);
    end_start_point(s);
    index.release_room();
    manager.add_index_to_set(s, PROCESSED_NODES);
  }

  // The collection's members that the index keeps as point lists.
  settled_cycles& settled() { return index.settled_members(); }

  // For searches split into tasks: readies the search for the start point
  // s, once every point below s has had its search (start points come in
  // ascending order).
  void prepare_for(int s) {
    if (s == prepared) return;
    if (prepared >= 0) path.mark_start_neighbours(prepared, false);
    for (; next_unprocessed < s; ++next_unprocessed) live.mark_processed(next_unprocessed);
    begin_start_point(s);
    prepared = s;
  }

  // Follows every path from s that begins with prefix[0..length) (s
  // first), as the search from s alone would, handing what it finds to
  // `findings`. Returns false when findings.stopping() cut it short.
  //
  // With `keep_prefix`, the task's first points but its last stay on the
  // path, and the next task of the start point pushes only where its own
  // differ: most tasks share most of them, and a point of many links costs
  // as many steps at each push. A task of another start point takes them
  // off first. (Under a ring-size bound each task is searched as if alone,
  // its first points pushed anew.)
  template <class Findings>
  bool follow_task(int s, const int* prefix, int length, Findings& findings,
                   bool keep_prefix = false) {
    int shared = 0;
    if (s == prepared)
      while (shared < kept && shared < length - 1 && path.at(shared + 1) == prefix[shared])
        ++shared;
    for (int k = kept; k > shared; --k) path.pop(k);
    kept = 0;
    prepare_for(s);
    for (int k = shared; k < length - 1; ++k) path.push(prefix[k], k + 1);
    // A task may begin where follow() begins dropping every closing (see
    // split_below): its last point is tested as follow() tests a point that
    // it enters, which the second point of a path never is.
    path.settle();
    const bool dropping = PRUNE_DEAD_BRANCHES && LIMIT_LINES && length >= 3 &&
                          pruner.closes_only_larger(prefix[length - 1], length - 1);
    path.push(prefix[length - 1], length);
    if (!LIMIT_LINES) pruner.restart_rate();
    const bool whole = follow(s, length, 0, findings, dropping ? length : 0);
    if (whole && keep_prefix && LIMIT_LINES)
      kept = length - 1;
    else
      for (int k = length - 1; k >= 1; --k) path.pop(k);
    return whole;
  }

  // The tasks of the start point s: the first points of each group of
  // its paths, in the order that the search from s meets them. Paths cut
  // before they reach a task are counted in `cuts`.
  void split_into_tasks(int s, task_prefixes& tasks, long long& cuts) {
    prepare_for(s);
    tasks.clear();
    const int depth = split_depth(graph, s);
    // Under a ring-size bound the split is the one that a search on one
    // thread prunes by (see search_from): every task just as deep.
    if (!LIMIT_LINES || depth == 2) {
      split_evenly(s, depth, tasks, cuts);
      return;
    }
    // Otherwise as deep as it takes to have tasks enough, where a start
    // point has few neighbours and its paths run on for long.
    // A split that no task's depth ended is the split of every depth
    // beyond: along chains, or where every path soon closes.
    for (int deeper = depth;; ++deeper) {
      tasks.clear();
      cut_by_depth = false;
      split_below_each_neighbour(s, deeper, tasks);
      if (deeper == kDeepestSplit || tasks.count() >= kTasksWanted || !cut_by_depth) return;
    }
  }

 private:
  static constexpr int kDeepestSplit = 8;
  static constexpr std::size_t kTasksWanted = 128;

  // Every task the first 2 or 3 points of its paths.
  void split_evenly(int s, int depth, task_prefixes& tasks, long long& cuts) {
    for (const int* u = graph.begin(s); u != graph.end(s); ++u) {
      if (depth == 2) {
        const int prefix[2] = {s, *u};
        tasks.add(prefix, 2);
        continue;
      }
      // The scan of the second point's neighbours, as follow() makes it.
      for (const int* w = live.first_live(*u); w != graph.end(*u); ++w) {
        if (live.processed(*w) || *w == s) continue;
        if (*w == *u) break;
        if (!LIMIT_LINES && 2 + distance.to_start(*w) > PATH_LIMIT) {
          ++cuts;
          continue;
        }
        const int prefix[3] = {s, *u, *w};
        tasks.add(prefix, 3);
      }
    }
  }

  void split_below_each_neighbour(int s, int depth, task_prefixes& tasks) {
    path.push(s, 1);
    for (const int* u = graph.begin(s); u != graph.end(s); ++u) {
      path.push(*u, 2);
      split_below(s, 2, depth, 1 + branches(*u), tasks);
      path.pop(2);
    }
    path.pop(1);
  }

  // 1 for a point with more than one way on: points of two links (a
  // chain's beads) do not count towards the depth of a split, or a start
  // point in a long chain would have two tasks.
  int branches(int v) const { return graph.end(v) - graph.begin(v) > 2 ? 1 : 0; }

  // Tasks for the paths that extend the path of k points, by their first
  // `depth` points, as follow() would enter them. A path whose last point
  // closes a cycle, or whose next point would pass the limit, is a task
  // of its own: what follow() finds there belongs in the task's findings.
  // A branch from which follow() drops every closing (closes_only_larger)
  // is a task of its own, which follow_task begins dropping; only limit
  // lines can come of it, and it is left out where none can. (Without a
  // ring-size bound no path is cut before the limit.) The depth counts the
  // start and the path's points with more than two links (`reached` of
  // them so far).
  void split_below(int s, int k, int depth, int reached, task_prefixes& tasks) {
    const int last = path.at(k);
    if (reached >= depth || (k >= 3 && path.next_to_start(last)) || k + 1 > PATH_LIMIT) {
      cut_by_depth = cut_by_depth || reached >= depth;
      tasks.add(path.points(), k);
      return;
    }
    path.settle();
    for_each_entered(s, k, [&](int x) {
      const bool dropping = PRUNE_DEAD_BRANCHES && pruner.closes_only_larger(x, k);
      if (dropping && pruner.limit_free(x, k)) return;
      path.push(x, k + 1);
      if (dropping)
        tasks.add(path.points(), k + 1);
      else
        split_below(s, k + 1, depth, reached + branches(x), tasks);
      path.pop(k + 1);
    });
  }

  // Calls enter(x) for each neighbour x of the path's last point (of k)
  // that follow() would put after it, in order, save for a closing: the
  // caller has made sure there is none.
  template <class Enter>
  void for_each_entered(int s, int k, Enter enter) {
    const int last = path.at(k);
    for (const int* x = graph.begin(last); x != graph.end(last); ++x) {
      if (live.processed(*x) || *x == s || *x == path.at(k - 1)) continue;
      if (path.on_path(*x)) break;  // a chord end ends the scan
      enter(*x);
    }
  }

 public:
 private:
  void begin_start_point(int s) {
    path.mark_start_neighbours(s, true);
    if (!LIMIT_LINES) {
      distance.measure_from(s, PATH_LIMIT);
      pruner.bound_by(&distance);
    }
  }
  void end_start_point(int s) {
    path.mark_start_neighbours(s, false);
    live.mark_processed(s);
  }

  // A task begins below the path's first k points: the pruning's state is
  // what it would be for that task alone.
  void start_task_here(int k) {
    pruner.restart_rate();
    path.renumber(k);
  }

  // Follows every path from the start point s that extends the path of
  // `from` points, as the literal recursion does. Above `boundary` points
  // (0: none) nothing is pruned, and a branch that reaches it starts as a
  // task of its own. Returns false when findings.stopping() said so.
  template <class Findings>
  bool follow(int s, int from, int boundary, Findings& findings, int dropping_from = 0) {
    // dropping_from: the depth from which every closing is dropped, 0
    // while none is known.
    int depth = from;
    while (depth >= from) {
      if (findings.stopping()) {
        while (depth >= from) depth = path.pop_run(depth);
        return false;
      }
      bool scan_ends = path.scan_done(depth);
      if (!scan_ends) {
        const int w = path.next_neighbour(depth);
        if (live.processed(w)) continue;
        if (w == s) {
          if (depth <= 2) continue;
          // Of the path, only the point at position 2 can be processed.
          if (!live.processed(path.at(2)) && dropping_from == 0)
            findings.offer(path.points(), depth, path.hash(depth), path.has_chord(depth),
                           path.marks());
          scan_ends = true;
        } else if (w == path.at(depth - 1)) {
          continue;
        } else if (path.on_path(w)) {
          scan_ends = true;  // w is a chord end
        } else {
          if (depth + 1 > PATH_LIMIT) {
            findings.cut();
            if (LIMIT_LINES) {
              marked_points_ascending(path.marks(), w, limit_points);
              findings.limit(limit_points);
            }
            continue;
          }
          // Under a ring-size bound, a branch that cannot close within it
          // keeps no set.
          if (!LIMIT_LINES && depth + distance.to_start(w) > PATH_LIMIT) {
            findings.cut();
            continue;
          }
          if (PRUNE_DEAD_BRANCHES && depth >= boundary) {
            path.settle();
            if (!worth_entering(w, depth, dropping_from)) continue;
          }
          if (depth + 1 == boundary) start_task_here(depth);
          ++depth;
          path.push(w, depth);
          // A run of points of two links is crossed as one step. Nothing is
          // pruned inside it (a test there would ask what the test at its
          // first point asked), which is safe without a ring-size bound:
          // there nothing depends on what pruning leaves out.
          if (LIMIT_LINES) depth = path.push_run(s, depth);
          continue;
        }
      }
      const int below = path.pop_run(depth);
      if (dropping_from > below && dropping_from <= depth) dropping_from = 0;
      depth = below;
    }
    return true;
  }

  // Whether the branch that puts w after the path's `depth` points can
  // create a lasting set or write a line. Notes in `dropping_from` where a
  // branch begins whose every closing is dropped.
  bool worth_entering(int w, int depth, int& dropping_from) {
    if (dropping_from != 0) {
      // Only the limit lines can come of this branch. Its region was
      // walked where the dropping began.
      return !pruner.limit_free(w, depth);
    }
    if (pruner.closes_only_larger(w, depth)) {
      if (pruner.limit_free(w, depth)) return false;
      if (pruner.test_now(depth) && !pruner.may_pass_limit(w, depth)) return false;
      dropping_from = depth + 1;
      return true;
    }
    return !(pruner.test_now(depth) && !pruner.may_matter(w, depth));
  }

  const compact_adjacency& graph;
  live_points live;
  search_path path;
  dead_branch_pruner pruner;
  cycle_index index;
  start_distance distance;
  std::vector<int> limit_points;  // a path that passes the limit, ascending
  // Of a search split into tasks: the start point readied for, -1 before
  // any, and the first point not yet marked processed.
  int prepared = -1;
  int kept = 0;               // points that follow_task left on the path
  bool cut_by_depth = false;  // a task of the split made last ends at its depth
  int next_unprocessed = 0;
};

#endif
