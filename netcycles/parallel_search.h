// The search on several threads, with the output of one. Each start
// point's paths are split into tasks (split_into_tasks) that threads take
// in order; as the tasks before them are done, a task's closed paths go to
// the start point's lanes (lane_layout), which threads offer to collection
// indexes of their own. The main thread then replays each start point's
// outcome in ascending order: hands out and takes back its set slots in
// the order the search alone would have had the set manager do it, so that
// every slot, and with it the census order, is as in a run on one thread,
// and takes its census. Where a start point has few neighbours, one of
// them may hold most of the run's cycles: its replay follows its lanes as
// they go, rather than waiting for the last of them. Its search lines
// are written as soon as its tasks are searched, which may be well before.
#ifndef NETCYCLES_PARALLEL_SEARCH_H
#define NETCYCLES_PARALLEL_SEARCH_H

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

  // Threads take tasks in runs, which grow while each is searched in little
  // time: a start point of many small branches has many tasks, each of
  // which alone would cost more to hand on than to search. That is where
  // its paths are split by their second point alone (many neighbours), or
  // where the split has many more tasks than it sought. Elsewhere a run
  // grown over small tasks could take in large ones, which a thread would
  // then search one after another while the others wait.
  void allow_runs() {
    if (prefixes.count() > kManyTasks || (prefixes.count() > 0 && prefixes.length(0) == 2))
      longest_run = kLongestRun;
  }
  int run_length() const { return run.load(std::memory_order_relaxed); }
  void note_run_time(std::chrono::steady_clock::duration spent) {
    const int now = run.load(std::memory_order_relaxed);
    if (spent < kShortRun && now < longest_run)
      run.store(now * 2, std::memory_order_relaxed);
    else if (spent > kLongRun && now > 1)
      run.store(now / 2, std::memory_order_relaxed);
  }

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
  // What each lane hands over as it goes, so that the replay follows the
  // lanes rather than waits for them: every path below lane_through[l]
  // that lane l has is offered, and what became of them is in
  // lane_said[l] and lane_kept[l] (see offer_lane::hand_over) until the
  // replay takes it.
  // Only where lanes go by hash too: a start point of many neighbours has
  // many short lanes, whose hand-overs would cost more than they save.
  bool follows_lanes() const { return layout.by_hash > 0; }
  std::vector<int> lane_through;
  std::vector<std::vector<int>> lane_said;
  std::vector<std::vector<int>> lane_kept;
  std::vector<char> lane_busy;  // a thread offers the lane's paths
  std::vector<char> lane_done;  // every path of the lane offered, its lasting cycles listed
  int lanes_busy = 0;
  bool finishing = false;

 private:
  static constexpr std::chrono::microseconds kShortRun{200};
  static constexpr std::chrono::microseconds kLongRun{2000};
  static constexpr int kLongestRun = 1024;
  static constexpr std::size_t kManyTasks = 512;
  int longest_run = 1;
  std::atomic<int> run{1};
};

class task_scheduler : public side_job_runner {
 public:
  task_scheduler(const compact_adjacency& graph, int n, std::vector<int> starts, int threads);
  ~task_scheduler() override;
  task_scheduler(const task_scheduler&) = delete;
  task_scheduler& operator=(const task_scheduler&) = delete;

  // Starts the threads; returns how many the system gave.
  int start();
  // The work of the i-th start point, whose outcome may be still to come.
  start_point_work& work_of(std::size_t i);
  // Waits a little for the lanes of the i-th start point to hand more
  // over; whether its outcome is complete. While it waits, the main thread
  // checks for a stop and writes what is due. Throws std::bad_alloc when a
  // thread ran out of memory.
  bool await(std::size_t i);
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
  // Throws as await does when a thread failed.
  void complete(side_job& job) override;
  void stop_all() override { halt(); }

 private:
  void split_ahead(std::size_t i);
  bool task_ready() const;
  void work(int worker);
  void search_tasks();
  void sort_out(task_findings& findings, lane_layout layout);
  void task_done(start_point_work& work, int task, int run = 1);
  void hand_on(start_point_work& work, task_findings& findings);
  void offer_lane_paths(start_point_work& work, int lane, std::vector<char>& marks);
  void hand_over(start_point_work& work, int lane, int through);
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
  // Works replayed, for a thread to free; under the lock.
  std::vector<std::unique_ptr<start_point_work>> to_free;
  static constexpr int kFreedHere = 1 << 11;  // paths: a work of fewer is freed by release()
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
// had the set manager hand them out, following its lanes as they hand
// over what became of its paths, and once they are done takes its census
// in the order of those slots.
class start_point_replay {
 public:
  start_point_replay(start_point_work& work, slot_hand_out& slots)
      : work(work),
        slots(slots),
        every_path_kept(work.layout.by_hash > 0),
        said(work.lanes.size()),
        next_said(work.lanes.size(), 0),
        kept(work.lanes.size()),
        next_kept(work.lanes.size(), 0),
        through(work.lanes.size(), 0) {
    CYCLE_LENGTH = 1;
    slots.create();  // the path set's, which stays
  }

  // Replays the paths whose lanes have handed over what became of them;
  // whether every path is replayed, `complete` saying that the lanes are
  // done.
  bool catch_up(bool complete) {
    take_handed_over(complete);
    for (; path < known_paths; ++path) {
      const std::size_t p = static_cast<std::size_t>(path);
      const std::size_t l = lane_of_path[p];
      const std::size_t pair_lane = every_path_kept ? pair_lane_of_path[p] : l;
      if (through[l] <= path || through[pair_lane] <= path) return false;
      if (!every_path_kept) {
        std::size_t& k = next_kept[l];
        if (k == kept[l].size() || kept[l][k] != path) continue;
        ++k;
      }
      slot_of_path[p] = slots.create();
      gone.clear();
      take_replaced(l);
      if (pair_lane != l) take_replaced(pair_lane);
      // The members that a cycle replaces go in ascending slot.
      std::sort(gone.begin(), gone.end());
      for (const int slot : gone) slots.destroy(slot);
    }
    return complete;
  }

  // Once every path is replayed: the census of the cycles that last.
  // Its lines are formatted here: one long enough for threads to format
  // is a census_ahead's.
  template <class T>
  void take_census(setlib::setmanager<T>& manager, start_point_census& census) {
    count_cuts();
    std::vector<start_point_census::listed_cycle> lasting;
    list_lasting(lasting);
    census.take_listed(work.s, lasting);
    manager.add_index_to_set(work.s, PROCESSED_NODES);
  }

  // The cycles that last, listed as the lanes list them, in the order each
  // lane offered them.
  std::size_t lasting_count() const {
    std::size_t count = 0;
    for (const auto& lane : work.lanes)
      if (lane != nullptr) count += lane->outcome.lasting_count;
    return count;
  }
  void list_lasting(std::vector<start_point_census::listed_cycle>& lasting) const {
    // Room for all at once: grown by doubling, the list of a start point
    // of a million cycles was copied again and again into fresh pages.
    lasting.reserve(lasting_count());
    for (const auto& lane : work.lanes) {
      if (lane == nullptr) continue;
      const std::vector<int>& found = lane->outcome.lasting;
      for (std::size_t at = 0; at < found.size();
           at += 3 + static_cast<std::size_t>(std::abs(found[at + 2]))) {
        start_point_census::listed_cycle cycle{slot_of_path[static_cast<std::size_t>(found[at])],
                                               found[at + 1], found.data() + at + 3, 0};
        if (found[at + 2] < 0) cycle.word_count = -found[at + 2];
        lasting.push_back(cycle);
      }
    }
    // The lanes' sets and the paths that went to them are freed by now, but
    // the allocator keeps their pages, gigabytes after a start point of
    // millions of cycles. Given back, they are what the page cache takes
    // for the census lines: otherwise the system has to find fresh pages,
    // which on a virtual machine whose free memory went back to its host
    // made the census of the prism of 34 rungs write at 400 MB/s, not 2 GB/s.
    if (lasting.size() >= kLargeCensus) malloc_trim(0);
  }
  void count_cuts() const {
    PATHS_CUT += work.cuts;
    for (const task_findings& task : work.findings) PATHS_CUT += task.cuts;
  }
  int start_point() const { return work.s; }

 private:
  // Takes what the lanes handed over since the last call.
  void take_handed_over(bool complete) {
    const std::lock_guard<std::mutex> hold(work.guard);
    lane_of_path.insert(lane_of_path.end(), work.lane_of_path.begin(), work.lane_of_path.end());
    work.lane_of_path.clear();
    pair_lane_of_path.insert(pair_lane_of_path.end(), work.pair_lane_of_path.begin(),
                             work.pair_lane_of_path.end());
    work.pair_lane_of_path.clear();
    known_paths = work.paths;
    slot_of_path.resize(static_cast<std::size_t>(known_paths), -1);
    for (std::size_t l = 0; l < through.size(); ++l) {
      append(said[l], next_said[l], work.lane_said[l]);
      append(kept[l], next_kept[l], work.lane_kept[l]);
      // A lane done has offered every path it has.
      through[l] = complete ? known_paths : work.lane_through[l];
    }
  }

  // Appends `more` to `list`, of which the first `read` are read and
  // dropped.
  static void append(std::vector<int>& list, std::size_t& read, std::vector<int>& more) {
    if (more.empty()) return;
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(read));
    read = 0;
    list.insert(list.end(), more.begin(), more.end());
    more.clear();
  }

  // The members that the current path replaces, of those lane l found.
  // Their slots are read at random, so those of the lane's later
  // replacements are fetched ahead: waiting for them was half of the loop.
  void take_replaced(std::size_t l) {
    constexpr std::size_t kAhead = 2 * 16;
    const std::vector<int>& pairs = said[l];
    std::size_t& at = next_said[l];
    for (; at < pairs.size() && pairs[at + 1] == path; at += 2) {
      if (at + kAhead < pairs.size())
        __builtin_prefetch(&slot_of_path[static_cast<std::size_t>(pairs[at + kAhead])]);
      gone.push_back(slot_of_path[static_cast<std::size_t>(pairs[at])]);
    }
  }

  static constexpr std::size_t kLargeCensus = std::size_t{1} << 22;  // cycles

  start_point_work& work;
  slot_hand_out& slots;
  const bool every_path_kept;  // where lanes go by hash too
  int path = 0;                // the next path to replay, in search order
  int known_paths = 0;         // handed on to the lanes
  std::vector<std::uint16_t> lane_of_path, pair_lane_of_path;
  std::vector<int> slot_of_path;  // of each kept path
  // Of each lane, what it handed over and the place of the first not read.
  std::vector<std::vector<int>> said;
  std::vector<std::size_t> next_said;
  std::vector<std::vector<int>> kept;
  std::vector<std::size_t> next_kept;
  std::vector<int> through;  // of each lane: every path below it replayable
  std::vector<int> gone;
};

// The census of a start point whose lines the main thread writes once it
// has replayed the next start point: meanwhile the threads list its
// cycles, sort them by slot and format its first lines, and the next
// start point's census begins as soon as its replay is done. On complete
// networks the main thread's replay and census are the run, and those
// steps were a third of the census.
class census_ahead {
 public:
  census_ahead(std::size_t i, std::unique_ptr<start_point_replay> replayed,
               start_point_census& census, side_job_runner& helpers)
      : i(i), replay(std::move(replayed)), census(census), helpers(helpers), prepare([this] {
          replay->list_lasting(lasting);
          this->census.begin_on_threads(lasting, batches, this->helpers);
        }) {
    batches.formatter_set = static_cast<int>(i % start_point_census::kFormatterSets);
    helpers.hand_out(prepare);
  }
  census_ahead(const census_ahead&) = delete;
  census_ahead& operator=(const census_ahead&) = delete;
  // Cut short, the threads may still be at its lines.
  ~census_ahead() {
    if (!written) helpers.stop_all();
  }

  std::size_t index() const { return i; }

  template <class T>
  void write(setlib::setmanager<T>& manager) {
    helpers.complete(prepare);
    replay->count_cuts();
    census.end_on_threads(lasting, batches, helpers);
    manager.add_index_to_set(replay->start_point(), PROCESSED_NODES);
    written = true;
  }

 private:
  const std::size_t i;
  const std::unique_ptr<start_point_replay> replay;
  start_point_census& census;
  side_job_runner& helpers;
  std::vector<start_point_census::listed_cycle> lasting;
  start_point_census::census_on_threads batches;
  side_job prepare;
  bool written = false;
};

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
  // The census of the start point before, if its lines are still to come.
  std::unique_ptr<census_ahead> pending;
  const auto write_pending = [&] {
    if (pending == nullptr) return;
    pending->write(manager);
    const std::size_t measured = pending->index();
    pending.reset();
    scheduler.release(measured);
  };
  for (std::size_t i = 0; i < starts.size(); ++i) {
    start_point_work& work = scheduler.work_of(i);
    std::unique_ptr<start_point_replay> replay(new start_point_replay(work, slots));
    bool complete = false;
    if (!work.follows_lanes())
      while (!complete) complete = scheduler.await(i);
    while (!replay->catch_up(complete)) complete = scheduler.await(i);
    // Between start points every line is whole.
    stop_if_requested();
    ahead.catch_up();
    if (start_point_census::goes_on_threads(replay->lasting_count())) {
      std::unique_ptr<census_ahead> next(new census_ahead(i, std::move(replay), census, scheduler));
      write_pending();
      pending = std::move(next);
      continue;
    }
    write_pending();
    replay->take_census(manager, census);
    scheduler.release(i);
  }
  write_pending();
  scheduler.halt();
  return true;
}

#endif
