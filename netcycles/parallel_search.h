// The search on several threads, with the output of one. Each start
// point's paths are split into tasks (split_into_tasks) that threads take
// in order; as the tasks before them are done, a task's closed paths go to
// the start point's lanes (lane_layout), which threads offer to collection
// indexes of their own. The main thread then replays each start point's
// outcome in ascending order: hands out and takes back its set slots in
// the order the search alone would have had the set manager do it, so that
// every slot, and with it the census order, is as in a run on one thread,
// and takes its census. Its search lines are written as soon as its tasks
// are searched, which may be well before.
#ifndef NETCYCLES_PARALLEL_SEARCH_H
#define NETCYCLES_PARALLEL_SEARCH_H

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/cycle_report.h"
#include "netcycles/fast_search.h"
#include "netcycles/findings_source.h"
#include "netcycles/limit_lines.h"
#include "netcycles/search_globals.h"
#include "netcycles/search_threads.h"
#include "netcycles/side_jobs.h"
#include "netcycles/slot_hand_out.h"
#include "netcycles/task_findings.h"
#include "network/points.h"
#include "network/spool_file.h"
#include "network/streams.h"
#include "setlib/setmanager.h"

// One start point's share of a split run. Its tasks' closed paths go to
// its lanes in search order as soon as the tasks before them are done, so
// the lanes work while later tasks search, and a task's paths are freed
// once handed on.
struct start_point_work {
  int s = 0;
  task_prefixes prefixes;  // the first points of each task's paths
  std::vector<task_findings> findings;
  long long cuts = 0;   // paths cut before they reached a task
  bool ready = false;   // the outcome is complete; under the scheduler's lock
  bool filled = false;  // the findings came from a findings_source: no task to search
  int tasks() const { return static_cast<int>(findings.size()); }

  // What follows is under `guard`.
  std::mutex guard;
  std::vector<char> task_done;
  int handed_on = 0;  // tasks whose paths went to the lanes, in order
  int paths = 0;      // closed paths handed on, numbered in search order
  lane_layout layout;
  std::vector<std::uint16_t> lane_of_path;       // of each path handed on: the lane that keeps it
  std::vector<std::uint16_t> pair_lane_of_path;  // and its lane by pair, where lanes go by hash too
  std::vector<std::unique_ptr<offer_lane>> lanes;
  // Of each lane, the paths handed on and not yet offered: a task's paths
  // of the lane and the number of the task's first path.
  std::vector<std::vector<std::pair<path_records*, int>>> lane_waiting;
  std::vector<char> lane_busy;  // a thread offers the lane's paths
  std::vector<char> lane_done;  // every path of the lane offered, its lasting cycles listed
  int lanes_busy = 0;
  bool finishing = false;
};

class task_scheduler : public side_job_runner {
 public:
  task_scheduler(const compact_adjacency& graph, int n, std::vector<int> starts, int threads);
  ~task_scheduler() override;
  task_scheduler(const task_scheduler&) = delete;
  task_scheduler& operator=(const task_scheduler&) = delete;

  // Starts the threads; returns how many the system gave.
  int start();
  // The work of the i-th start point once its outcome is complete. While
  // it waits, the main thread checks for a stop and writes what is due.
  // Throws std::bad_alloc when a thread ran out of memory.
  start_point_work& outcome_of(std::size_t i);
  // The work of the i-th start point if its every task is searched, so
  // that its search lines are known, else null. Not for a released one.
  const start_point_work* searched(std::size_t i);
  // Frees the i-th start point's work, replayed.
  void release(std::size_t i);
  // Stops every thread at its next step and waits for it.
  void halt();
  // Takes every start point's findings from `source` instead of searching.
  void take_findings_from(findings_source* from) { source = from; }

  void hand_out(side_job& job) override;
  // Throws as outcome_of does when a thread failed.
  void complete(side_job& job) override;
  void stop_all() override { halt(); }

 private:
  void split_ahead(std::size_t i);
  bool task_ready() const;
  void work(int worker);
  void search_tasks();
  void sort_out(task_findings& findings, lane_layout layout);
  void task_done(start_point_work& work, int task);
  void hand_on(start_point_work& work, task_findings& findings);
  void offer_lane_paths(start_point_work& work, int lane, std::vector<char>& marks);
  bool may_finish(start_point_work& work);
  void finish(start_point_work& work);

  const compact_adjacency& graph;
  const int points;
  const std::vector<int> starts;
  const int thread_count;
  const std::size_t window;  // start points split ahead of the one replayed
  lane_layout lanes_for(int s) const;
  std::unique_ptr<fast_cycle_search> splitter;
  findings_source* source = nullptr;
  std::vector<std::unique_ptr<start_point_work>> works;
  std::size_t split_count = 0;
  // The next task to hand out; the works before next_work are handed out.
  mutable std::size_t next_work = 0;
  mutable int next_task = 0;
  // Lanes with paths to offer: the start point's work and the lane. Taken
  // before any task, as the replay waits for them.
  std::vector<std::pair<start_point_work*, int>> lanes_waiting;
  // Jobs of the main thread's, taken before anything else: the main thread
  // waits for them. Under the lock.
  std::deque<side_job*> side_waiting;
  std::condition_variable side_done;
  // The closed paths found and not yet offered, in ints, and the start
  // point that the main thread waits for. Past kHeldPaths, only tasks of
  // that start point or earlier ones are handed out, so that the lanes
  // catch up and memory stays bounded. 512 MiB: a lower bound holds later
  // start points back while the first ones' lanes catch up, which on
  // cycle-rich networks costs a third of the time.
  static constexpr long long kHeldPaths = 1ll << 27;
  std::atomic<long long> held_paths{0};
  std::size_t awaited = 0;  // under the lock
  std::atomic<bool> abandon{false};
  thread_failure failure;  // under the lock
  std::mutex lock;
  std::condition_variable task_waiting;
  std::condition_variable outcome_waiting;
  std::vector<std::thread> threads;
};

// Stops the threads of the running search, if any: before a stop or an
// out-of-memory report writes what the files hold.
void halt_search_threads();

// Writes the search lines of each start point as soon as its tasks are
// searched, ahead of the replay. Once every start point's are written,
// nothing can come before the census lines in TRACE any more: the spool
// goes onto TRACE then, and the census writes there itself from then on,
// which spares the run copying the spool at its end.
template <class T>
class search_lines_ahead {
 public:
  search_lines_ahead(task_scheduler& scheduler, std::size_t start_points,
                     setlib::setmanager<T>& manager, spool_file* spool, start_point_census& census)
      : scheduler(scheduler),
        start_points(start_points),
        manager(manager),
        spool(spool),
        census(census) {}

  // Writes those that are known, in order; on the main thread.
  void catch_up() {
    for (; written < start_points; ++written) {
      const start_point_work* work = scheduler.searched(written);
      if (work == nullptr) return;
      write_begin_lines_without_stop(work->s, manager);
      for (const task_findings& task : work->findings)
        task.limits.for_each_path(
            [&](const std::vector<int>& points) { write_limit_lines(points, manager); });
    }
    if (spool != nullptr) {
      spool->append_to(trace);
      census.measure_into(trace);
      spool = nullptr;
    }
  }

 private:
  task_scheduler& scheduler;
  const std::size_t start_points;
  setlib::setmanager<T>& manager;
  spool_file* spool;  // until it has gone onto TRACE
  start_point_census& census;
  std::size_t written = 0;
};

// Hands out the start point's set slots as its search alone would have
// had the set manager hand them out, and takes its census in the order of
// those slots.
template <class T>
void replay_start_point(const start_point_work& work, setlib::setmanager<T>& manager,
                        slot_hand_out& slots, start_point_census& census,
                        side_job_runner& helpers) {
  const int s = work.s;
  CYCLE_LENGTH = 1;
  slots.create();  // the path set's, which stays
  PATHS_CUT += work.cuts;
  for (const task_findings& task : work.findings) PATHS_CUT += task.cuts;
  // The kept paths in search order, from the lanes' kept paths, each lane's
  // in search order already; every path where lanes go by hash.
  const bool every_path_kept = work.layout.by_hash > 0;
  std::vector<int> slot_of_path(static_cast<std::size_t>(work.paths), -1);
  std::vector<std::size_t> next_kept(work.lanes.size(), 0);
  std::vector<std::size_t> next_said(work.lanes.size(), 0);
  std::vector<int> gone;
  std::vector<std::size_t> next_lasting(work.lanes.size(), 0);
  std::vector<start_point_census::listed_cycle> lasting;
  // Room for all at once: grown by doubling, the list of a start point of
  // a million cycles was copied again and again into fresh pages.
  std::size_t lasting_count = 0;
  for (const auto& lane : work.lanes)
    if (lane != nullptr) lasting_count += lane->outcome.lasting_count;
  lasting.reserve(lasting_count);
  // The cycle of `path`, in `slot`, where it lasts: the lane that kept it
  // lists its lasting paths in search order.
  constexpr std::size_t kListAhead = 64;
  const auto list_if_lasting = [&](std::size_t l, int path, int slot) {
    const std::vector<int>& found = work.lanes[l]->outcome.lasting;
    std::size_t& at = next_lasting[l];
    if (at == found.size() || found[at] != path) return;
    start_point_census::listed_cycle cycle{slot, found[at + 1], found.data() + at + 3, 0};
    if (found[at + 2] < 0) cycle.word_count = -found[at + 2];
    lasting.push_back(cycle);
    at += 3 + static_cast<std::size_t>(std::abs(found[at + 2]));
    // Each lane's list is read in order, but the lanes' lists in turn.
    if (at + kListAhead < found.size()) __builtin_prefetch(found.data() + at + kListAhead);
  };
  // The members that `path` replaces, of those a lane found. Their slots
  // are read at random, so those of the lane's later replacements are
  // fetched ahead: waiting for them was half of the loop.
  constexpr std::size_t kAhead = 2 * 16;
  const auto take_replaced = [&](std::size_t l, int path) {
    const std::vector<int>& said = work.lanes[l]->outcome.replaced;
    std::size_t& at = next_said[l];
    for (; at < said.size() && said[at + 1] == path; at += 2) {
      if (at + kAhead < said.size())
        __builtin_prefetch(&slot_of_path[static_cast<std::size_t>(said[at + kAhead])]);
      gone.push_back(slot_of_path[static_cast<std::size_t>(said[at])]);
    }
  };
  for (int path = 0; path < work.paths; ++path) {
    const std::size_t p = static_cast<std::size_t>(path);
    const std::size_t l = work.lane_of_path[p];
    if (!every_path_kept) {
      const std::vector<int>& kept = work.lanes[l]->outcome.kept;
      const std::size_t k = next_kept[l];
      if (k == kept.size() || kept[k] != path) continue;
      ++next_kept[l];
    }
    slot_of_path[p] = slots.create();
    list_if_lasting(l, path, slot_of_path[p]);
    gone.clear();
    take_replaced(l, path);
    if (every_path_kept && work.pair_lane_of_path[p] != l)
      take_replaced(work.pair_lane_of_path[p], path);
    // The members that a cycle replaces go in ascending slot.
    std::sort(gone.begin(), gone.end());
    for (const int slot : gone) slots.destroy(slot);
  }
  census.take_listed(s, lasting, &helpers);
  manager.add_index_to_set(s, PROCESSED_NODES);
}

// chordless_cycles_fast on `threads` threads, with the findings from
// `source` when given; false when no thread could be started, and nothing
// was done.
template <class T>
bool chordless_cycles_parallel(const compact_adjacency& graph, const std::vector<int>& starts,
                               int threads, start_point_census& census,
                               setlib::setmanager<T>& manager, findings_source* source = nullptr,
                               spool_file* spool = nullptr) {
  task_scheduler scheduler(graph, manager.get_universe_size(), starts, threads);
  scheduler.take_findings_from(source);
  if (scheduler.start() == 0) return false;
  search_lines_ahead<T> ahead(scheduler, starts.size(), manager, spool, census);
  census.between_batches([&ahead] { ahead.catch_up(); });
  // Not left behind when a stop or a failure ends the search early.
  struct no_more_batch_work {
    start_point_census& census;
    ~no_more_batch_work() { census.between_batches(nullptr); }
  } until_done{census};
  // No set is made in the manager from here on: the search's sets are only
  // their slots.
  slot_hand_out slots(manager);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const start_point_work& work = scheduler.outcome_of(i);
    // Between start points every line is whole.
    stop_if_requested();
    ahead.catch_up();
    replay_start_point(work, manager, slots, census, scheduler);
    scheduler.release(i);
  }
  scheduler.halt();
  return true;
}

#endif
