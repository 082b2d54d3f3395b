#include "netcycles/parallel_search.h"

#include <chrono>
#include <new>
#include <utility>

#include "netcycles/search_threads.h"
#include "network/interrupts.h"

findings_source* FINDINGS_SOURCE = nullptr;

namespace {

// The scheduler of the search that is running, for halt_search_threads.
task_scheduler* running = nullptr;

}  // namespace

void halt_search_threads() {
  if (running != nullptr) running->halt();
}

// Twice as many lanes by pair as threads, and where every offered path is
// kept and the start point s has too few pairs of neighbours to fill them
// twice over, as many by hash besides. A start point of many neighbours
// has pairs enough, and lanes by hash would double the paths handed on.
lane_layout task_scheduler::lanes_for(int s) const {
  const long long degree = graph.end(s) - graph.begin(s);
  lane_layout layout;
  layout.by_pair = thread_count * 2;
  if (PRUNE_DEAD_BRANCHES && degree * (degree - 1) / 2 < 2 * layout.by_pair)
    layout.by_hash = layout.by_pair;
  return layout;
}

task_scheduler::task_scheduler(const compact_adjacency& graph, int n, std::vector<int> starts,
                               int threads)
    : graph(graph),
      points(n),
      starts(std::move(starts)),
      thread_count(threads),
      // Enough start points ahead that the threads find work while a
      // large one is still being replayed.
      window(static_cast<std::size_t>(threads) * 16 + 16),
      splitter(new fast_cycle_search(graph, n)),
      works(this->starts.size()) {}

task_scheduler::~task_scheduler() { halt(); }

int task_scheduler::start() {
  start_search_threads(
      thread_count, [this](int k) { work(k); }, threads);
  if (!threads.empty()) running = this;
  return static_cast<int>(threads.size());
}

void task_scheduler::halt() {
  stop_search_threads(lock, abandon, task_waiting, threads);
  if (running == this) running = nullptr;
}

void task_scheduler::split_ahead(std::size_t i) {
  // Half a window at a time: each batch wakes the threads twice, not once
  // for every start point; the first time as soon as it has tasks, as the
  // threads may have none left.
  if (split_count >= std::min(works.size(), i + window / 2 + 1)) return;
  const std::size_t until = std::min(works.size(), i + window);
  bool tasks_added = false;
  bool woken = false;
  while (split_count < until) {
    std::unique_ptr<start_point_work> next(new start_point_work);
    next->s = starts[split_count];
    splitter->split_into_tasks(next->s, next->prefixes, next->cuts);
    next->findings.resize(next->prefixes.count());
    next->allow_runs();
    for (task_findings& findings : next->findings) {
      findings.abandon = &abandon;
      findings.start_neighbours = graph.begin(next->s);
      findings.start_degree = static_cast<int>(graph.end(next->s) - graph.begin(next->s));
    }
    next->task_done.assign(next->findings.size(), 0);
    next->layout = lanes_for(next->s);
    const std::size_t lane_count = static_cast<std::size_t>(next->layout.count());
    next->lanes.resize(lane_count);
    next->lane_waiting.resize(lane_count);
    next->lane_through.assign(lane_count, 0);
    next->lane_said.resize(lane_count);
    next->lane_kept.resize(lane_count);
    next->lane_busy.assign(lane_count, 0);
    next->lane_done.assign(lane_count, 0);
    if (source != nullptr) {
      source->fill(next->s, next->findings);
      next->filled = true;
      for (task_findings& findings : next->findings) sort_out(findings, next->layout);
    }
    // A searched task's lanes are set up once it is taken: many tasks are
    // taken in runs, and only the first of a run gets paths.
    start_point_work* const added = next.get();
    {
      const std::lock_guard<std::mutex> hold(lock);
      added->ready = added->tasks() == 0;
      works[split_count++] = std::move(next);
    }
    if (added->filled)
      for (int task = 0; task < added->tasks(); ++task) task_done(*added, task);
    else
      tasks_added = tasks_added || added->tasks() > 0;
    if (tasks_added && !woken) {
      task_waiting.notify_all();
      woken = true;
      tasks_added = false;
    }
  }
  if (tasks_added) task_waiting.notify_all();
}

void task_scheduler::hand_out(side_job& job) {
  {
    const std::lock_guard<std::mutex> hold(lock);
    side_waiting.push_back(&job);
  }
  task_waiting.notify_one();
}

void task_scheduler::complete(side_job& job) {
  std::unique_lock<std::mutex> hold(lock);
  const auto waiting = std::find(side_waiting.begin(), side_waiting.end(), &job);
  if (waiting != side_waiting.end()) {
    side_waiting.erase(waiting);
    hold.unlock();
    job.run();
    return;
  }
  while (!job.done()) {
    if (failure.any()) {
      const thread_failure met = failure;
      hold.unlock();
      halt();
      met.rethrow();
    }
    // While a thread does this one, the last job queued is done here
    // rather than waited beside: a thread woken for it may be slower.
    if (!side_waiting.empty()) {
      side_job* const later = side_waiting.back();
      side_waiting.pop_back();
      hold.unlock();
      later->run();
      hold.lock();
      continue;
    }
    side_done.wait_for(hold, std::chrono::milliseconds(50));
  }
}

start_point_work& task_scheduler::work_of(std::size_t i) {
  split_ahead(i);
  const std::lock_guard<std::mutex> hold(lock);
  return *works[i];
}

bool task_scheduler::await(std::size_t i) {
  split_ahead(i);
  {
    std::unique_lock<std::mutex> hold(lock);
    if (awaited != i) {
      // Its tasks may go where those of later start points are held back;
      // otherwise no thread has cause to wake.
      awaited = i;
      if (held_paths.load(std::memory_order_relaxed) >= kHeldPaths) task_waiting.notify_all();
    }
    if (failure.any()) {
      const thread_failure met = failure;
      hold.unlock();
      halt();
      met.rethrow();
    }
    if (works[i]->ready) return true;
    // The lanes hand over as they go, without a word: a millisecond's
    // wait lets the replay follow them closely enough. The outcome itself
    // is told.
    outcome_waiting.wait_for(hold, std::chrono::milliseconds(works[i]->follows_lanes() ? 1 : 50));
    if (works[i]->ready) return true;
  }
  // What a search on one thread does at every step: a stop, lines due,
  // the status line.
  stop_if_requested();
  if (PERIODIC_WORK != nullptr) PERIODIC_WORK();
  return false;
}

void task_scheduler::release(std::size_t i) {
  // A start point of many paths is freed by a thread: its lanes' lists are
  // many blocks, most of them from the threads' own heaps, and freeing them
  // here took a tenth of the main thread's time on complete networks. A
  // small one costs less to free than to wake a thread for.
  std::unique_ptr<start_point_work> replayed;
  {
    const std::lock_guard<std::mutex> hold(lock);
    replayed = std::move(works[i]);
    if (replayed->paths >= kFreedHere) to_free.push_back(std::move(replayed));
  }
  if (replayed == nullptr) task_waiting.notify_one();
}

// Moves the cursor past the works whose tasks are all handed out (or that
// were released, having none); whether a task is left to hand out.
bool task_scheduler::task_ready() const {
  for (; next_work < split_count; ++next_work, next_task = 0) {
    const start_point_work* work = works[next_work].get();
    if (work != nullptr && !work->filled && next_task < work->tasks())
      return next_work <= awaited || held_paths.load(std::memory_order_relaxed) < kHeldPaths;
  }
  return false;
}

// Sorts the task's closed paths out by lane, counted as held.
void task_scheduler::sort_out(task_findings& findings, lane_layout layout) {
  if (findings.by_lane.empty()) findings.sort_out(layout);
  long long size = 0;
  for (const path_records& lane : findings.by_lane) size += static_cast<long long>(lane.words());
  held_paths.fetch_add(size, std::memory_order_relaxed);
}

// A task is done: the paths of the tasks done in a row from the first go
// to their lanes, and the lanes with paths to offer are queued.
void task_scheduler::task_done(start_point_work& work, int task, int run) {
  std::vector<int> woken;
  bool last = false;
  {
    const std::lock_guard<std::mutex> hold(work.guard);
    for (int k = task; k < task + run; ++k) work.task_done[static_cast<std::size_t>(k)] = 1;
    for (;
         work.handed_on < work.tasks() && work.task_done[static_cast<std::size_t>(work.handed_on)];
         ++work.handed_on)
      hand_on(work, work.findings[static_cast<std::size_t>(work.handed_on)]);
    // Once every path is handed on, every lane runs once more, to list its
    // lasting cycles.
    const bool all_handed_on = work.handed_on == work.tasks();
    for (int l = 0; l < work.layout.count(); ++l) {
      const std::size_t lane = static_cast<std::size_t>(l);
      if (work.lane_busy[lane] || !work.lanes[lane] || work.lane_done[lane]) continue;
      if (work.lane_waiting[lane].empty() && !all_handed_on) continue;
      work.lane_busy[lane] = 1;
      ++work.lanes_busy;
      woken.push_back(l);
    }
    last = may_finish(work);
  }
  if (!woken.empty()) {
    {
      const std::lock_guard<std::mutex> hold(lock);
      for (const int lane : woken) lanes_waiting.emplace_back(&work, lane);
    }
    // A thread for each lane: waking them all for a lane or two, as most
    // tasks end, would cost more than the lanes' offers.
    for (std::size_t k = 0; k < woken.size(); ++k) task_waiting.notify_one();
  }
  if (last) finish(work);
}

// Hands the task's closed paths, sorted out by lane, on to the lanes.
// Under the work's guard.
void task_scheduler::hand_on(start_point_work& work, task_findings& findings) {
  for (std::size_t lane = 0; lane < findings.by_lane.size(); ++lane) {
    if (findings.by_lane[lane].empty()) continue;
    if (!work.lanes[lane]) {
      const int l = static_cast<int>(lane);
      const lane_layout& layout = work.layout;
      const offer_lane::kind what = layout.by_hash == 0 ? offer_lane::kind::whole_pairs
                                    : l < layout.by_hash
                                        ? offer_lane::kind::equal_sets
                                        : offer_lane::kind::chorded_holders_by_pair;
      work.lanes[lane].reset(new offer_lane(graph, points, what));
    }
    work.lane_waiting[lane].emplace_back(&findings.by_lane[lane], work.paths);
  }
  work.paths += findings.path_count;
  work.lane_of_path.insert(work.lane_of_path.end(), findings.lane_of_path.begin(),
                           findings.lane_of_path.end());
  std::vector<std::uint16_t>().swap(findings.lane_of_path);
  work.pair_lane_of_path.insert(work.pair_lane_of_path.end(), findings.pair_lane_of_path.begin(),
                                findings.pair_lane_of_path.end());
  std::vector<std::uint16_t>().swap(findings.pair_lane_of_path);
}

// Offers the lane's waiting paths until none is left.
void task_scheduler::offer_lane_paths(start_point_work& work, int lane, std::vector<char>& marks) {
  const std::size_t l = static_cast<std::size_t>(lane);
  std::vector<std::pair<path_records*, int>> waiting;
  for (;;) {
    waiting.clear();
    bool last = false;
    bool listing = false;
    int through = 0;
    {
      const std::lock_guard<std::mutex> hold(work.guard);
      waiting.swap(work.lane_waiting[l]);
      // Every path of the lane's below this one is waiting or offered.
      through = work.paths;
      if (waiting.empty()) {
        // No path can come any more: the lane lists its lasting cycles,
        // then is done.
        if (work.handed_on == work.tasks() && !work.lane_done[l]) {
          work.lane_done[l] = 1;
          listing = true;
        } else {
          work.lane_busy[l] = 0;
          --work.lanes_busy;
          last = may_finish(work);
        }
      }
    }
    if (listing) {
      hand_over(work, lane, through);
      work.lanes[l]->finish();
      continue;
    }
    if (waiting.empty()) {
      if (last) finish(work);
      return;
    }
    for (std::size_t k = 0; k < waiting.size(); ++k) {
      path_records* const paths = waiting[k].first;
      work.lanes[l]->offer_all(*paths, waiting[k].second, marks);
      const long long size = static_cast<long long>(paths->words());
      paths->release();
      // Below the bound again: the tasks held back may go.
      const long long before = held_paths.fetch_sub(size, std::memory_order_relaxed);
      if (before >= kHeldPaths && before - size < kHeldPaths) {
        { const std::lock_guard<std::mutex> hold(lock); }
        task_waiting.notify_all();
      }
      // The lane has no path between one task's and the next's.
      if (work.follows_lanes())
        hand_over(work, lane, k + 1 < waiting.size() ? waiting[k + 1].second : through);
    }
  }
}

// Hands what became of the lane's paths below `through` over to the replay.
void task_scheduler::hand_over(start_point_work& work, int lane, int through) {
  const std::size_t l = static_cast<std::size_t>(lane);
  std::vector<int> said;
  std::vector<int> kept;
  work.lanes[l]->hand_over(said, kept);
  const std::lock_guard<std::mutex> hold(work.guard);
  const auto add = [](std::vector<int>& to, std::vector<int>& more) {
    if (to.empty())
      to.swap(more);
    else
      to.insert(to.end(), more.begin(), more.end());
  };
  add(work.lane_said[l], said);
  add(work.lane_kept[l], kept);
  work.lane_through[l] = through;
}

// Whether the start point's every path is offered, the first time it is.
// Under the work's guard.
bool task_scheduler::may_finish(start_point_work& work) {
  if (work.finishing || work.handed_on < work.tasks() || work.lanes_busy > 0) return false;
  work.finishing = true;
  return true;
}

void task_scheduler::finish(start_point_work& work) {
  {
    const std::lock_guard<std::mutex> hold(lock);
    work.ready = true;
  }
  outcome_waiting.notify_one();
}

void task_scheduler::work(int) {
  run_search_thread([this] { search_tasks(); }, lock, abandon, failure, task_waiting,
                    outcome_waiting);
}

void task_scheduler::search_tasks() {
  const std::unique_ptr<fast_cycle_search> search(new fast_cycle_search(graph, points));
  std::vector<char> marks(static_cast<std::size_t>(points), 0);
  for (;;) {
    start_point_work* work = nullptr;
    int task = 0;
    int run = 1;  // tasks, from `task` on
    int lane = -1;
    side_job* job = nullptr;
    std::unique_ptr<start_point_work> freed;
    {
      std::unique_lock<std::mutex> hold(lock);
      task_waiting.wait(hold, [this] {
        return abandon.load(std::memory_order_relaxed) || !side_waiting.empty() ||
               !lanes_waiting.empty() || !to_free.empty() || task_ready();
      });
      if (abandon.load(std::memory_order_relaxed)) return;
      if (!side_waiting.empty()) {
        job = side_waiting.front();
        side_waiting.pop_front();
      } else if (!lanes_waiting.empty()) {
        work = lanes_waiting.back().first;
        lane = lanes_waiting.back().second;
        lanes_waiting.pop_back();
      } else if (!to_free.empty()) {
        freed = std::move(to_free.back());
        to_free.pop_back();
      } else {
        work = works[next_work].get();
        task = next_task;
        run = std::min(work->run_length(), work->tasks() - task);
        next_task += run;
      }
    }
    if (job != nullptr) {
      job->run();
      // The job may be gone by now: only the lock is touched.
      { const std::lock_guard<std::mutex> hold(lock); }
      side_done.notify_all();
      continue;
    }
    if (lane >= 0) {
      offer_lane_paths(*work, lane, marks);
      continue;
    }
    if (freed != nullptr) continue;
    // The run's paths all go to the findings of its first task; the others
    // stay empty. The first points that its tasks share with the thread's
    // next task of the same start point stay on the path.
    task_findings& findings = work->findings[static_cast<std::size_t>(task)];
    findings.sort_into(work->layout);
    const auto began = std::chrono::steady_clock::now();
    for (int k = task; k < task + run; ++k) {
      const std::size_t t = static_cast<std::size_t>(k);
      if (!search->follow_task(work->s, work->prefixes.prefix(t), work->prefixes.length(t),
                               findings, /*keep_prefix=*/true))
        return;
    }
    work->note_run_time(std::chrono::steady_clock::now() - began);
    sort_out(findings, work->layout);
    task_done(*work, task, run);
  }
}

const start_point_work* task_scheduler::searched(std::size_t i) {
  start_point_work* work = nullptr;
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (i >= split_count) return nullptr;
    work = works[i].get();
  }
  if (work->filled) return work;
  const std::lock_guard<std::mutex> hold(work->guard);
  return work->handed_on == work->tasks() ? work : nullptr;
}
