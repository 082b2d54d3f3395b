#include "netcycles/parallel_search.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <new>
#include <system_error>
#include <utility>

#include "network/interrupts.h"

namespace {

// The scheduler of the search that is running, for halt_search_threads.
task_scheduler* running = nullptr;

}  // namespace

void halt_search_threads() {
  if (running != nullptr) running->halt();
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
  // The threads leave the stop signals and the flush timer's to the main
  // thread, which alone reads their flags and stops them at a safe point.
  sigset_t stop_signals;
  sigset_t previous;
  sigemptyset(&stop_signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGRTMIN}) sigaddset(&stop_signals, s);
  pthread_sigmask(SIG_BLOCK, &stop_signals, &previous);
  for (int k = 0; k < thread_count; ++k) {
    try {
      threads.emplace_back(&task_scheduler::work, this, k);
    } catch (const std::system_error&) {
      break;  // as many as the system gives
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!threads.empty()) running = this;
  return static_cast<int>(threads.size());
}

void task_scheduler::halt() {
  {
    const std::lock_guard<std::mutex> hold(lock);
    abandon.store(true, std::memory_order_relaxed);
  }
  task_waiting.notify_all();
  for (std::thread& thread : threads) thread.join();
  threads.clear();
  if (running == this) running = nullptr;
}

void task_scheduler::split_ahead(std::size_t i) {
  const std::size_t until = std::min(works.size(), i + window);
  while (split_count < until) {
    std::unique_ptr<start_point_work> next(new start_point_work);
    next->s = starts[split_count];
    next->depth = splitter->split_into_tasks(next->s, next->prefixes, next->cuts);
    next->findings.resize(next->prefixes.size() / static_cast<std::size_t>(next->depth));
    for (task_findings& findings : next->findings) findings.abandon = &abandon;
    next->tasks_left.store(next->tasks(), std::memory_order_relaxed);
    {
      const std::lock_guard<std::mutex> hold(lock);
      next->ready = next->tasks() == 0;
      works[split_count++] = std::move(next);
    }
    task_waiting.notify_all();
  }
}

start_point_work& task_scheduler::outcome_of(std::size_t i) {
  for (;;) {
    split_ahead(i);
    {
      std::unique_lock<std::mutex> hold(lock);
      if (out_of_memory) {
        hold.unlock();
        halt();
        throw std::bad_alloc();
      }
      if (works[i]->ready) return *works[i];
      outcome_waiting.wait_for(hold, std::chrono::milliseconds(50));
    }
    // What a search on one thread does at every step: a stop, lines due,
    // the status line.
    stop_if_requested();
    if (PERIODIC_WORK != nullptr) PERIODIC_WORK();
  }
}

void task_scheduler::release(std::size_t i) {
  const std::lock_guard<std::mutex> hold(lock);
  works[i].reset();
}

// Moves the cursor past the works whose tasks are all handed out (or that
// were released, having none); whether a task is left to hand out.
bool task_scheduler::task_ready() const {
  for (; next_work < split_count; ++next_work, next_task = 0) {
    const start_point_work* work = works[next_work].get();
    if (work != nullptr && next_task < work->tasks()) return true;
  }
  return false;
}

// Every task of the start point is done: its closed paths, grouped, wait
// to be offered.
void task_scheduler::search_done(start_point_work& work) {
  work.groups.sort_out(work.findings);
  const std::size_t count = work.groups.paths.size();
  if (count == 0) {
    outcome_done(work);
    return;
  }
  work.group_outcomes.resize(count);
  work.groups_left.store(static_cast<int>(count), std::memory_order_relaxed);
  {
    const std::lock_guard<std::mutex> hold(lock);
    for (std::size_t g = count; g-- > 0;) groups_waiting.emplace_back(&work, static_cast<int>(g));
  }
  task_waiting.notify_all();
}

void task_scheduler::outcome_done(start_point_work& work) {
  merge_groups(work.groups, work.group_outcomes, work.outcome);
  for (task_findings& done : work.findings) std::vector<int>().swap(done.offers);
  work.groups = offer_groups();
  std::vector<group_outcome>().swap(work.group_outcomes);
  {
    const std::lock_guard<std::mutex> hold(lock);
    work.ready = true;
  }
  outcome_waiting.notify_one();
}

void task_scheduler::work(int) {
  try {
    const std::unique_ptr<fast_cycle_search> search(new fast_cycle_search(graph, points));
    cycle_store store;
    std::vector<char> marks(static_cast<std::size_t>(points), 0);
    for (;;) {
      start_point_work* work = nullptr;
      int task = 0;
      int group = -1;
      {
        std::unique_lock<std::mutex> hold(lock);
        task_waiting.wait(hold, [this] {
          return abandon.load(std::memory_order_relaxed) || !groups_waiting.empty() || task_ready();
        });
        if (abandon.load(std::memory_order_relaxed)) return;
        if (!groups_waiting.empty()) {
          work = groups_waiting.back().first;
          group = groups_waiting.back().second;
          groups_waiting.pop_back();
        } else {
          work = works[next_work].get();
          task = next_task++;
        }
      }
      if (group >= 0) {
        replay_group(work->findings, work->groups, static_cast<std::size_t>(group),
                     search->collection_index(), store, marks,
                     work->group_outcomes[static_cast<std::size_t>(group)]);
        if (work->groups_left.fetch_sub(1, std::memory_order_acq_rel) == 1) outcome_done(*work);
        continue;
      }
      task_findings& findings = work->findings[static_cast<std::size_t>(task)];
      const int* prefix = work->prefixes.data() + static_cast<std::ptrdiff_t>(task) * work->depth;
      if (!search->follow_task(work->s, prefix, work->depth, findings)) return;
      if (work->tasks_left.fetch_sub(1, std::memory_order_acq_rel) == 1) search_done(*work);
    }
  } catch (const std::bad_alloc&) {
    {
      const std::lock_guard<std::mutex> hold(lock);
      out_of_memory = true;
      abandon.store(true, std::memory_order_relaxed);
    }
    task_waiting.notify_all();
    outcome_waiting.notify_one();
  }
}
