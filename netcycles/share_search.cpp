/*
 * Splits the start points into numbered tasks, searches those of one share and records their
 * findings in ascending order of number. With one thread, or when no worker could be started, the
 * calling thread searches each task as it is split off. Otherwise that thread queues the tasks in
 * a scheduler, workers search them and may finish out of order, and the calling thread records
 * finished tasks from the front of the queue. One mutex guards the queue and the done marks; a
 * task's findings are its worker's until the mark is set.
 */
#include "netcycles/share_search.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "netcycles/fast_search.h"
#include "netcycles/search_threads.h"
#include "network/command_line.h"
#include "network/interrupts.h"

bool parse_work_share(const std::string& text, std::uint32_t most, work_share& share) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  long part = 0;
  long parts = 0;
  if (!parse_bounded_int(text.substr(0, slash), 1, most, part) ||
      !parse_bounded_int(text.substr(slash + 1), 1, most, parts) || part > parts)
    return false;
  // Assigned once both numbers have passed, so a refused text leaves `share` as it was: "3/8"
  // gives part 3 of 8, "4/3" changes nothing.
  share.part = static_cast<std::uint32_t>(part);
  share.parts = static_cast<std::uint32_t>(parts);
  return true;
}

namespace {

// The findings of a task searched on the main thread, which looks out for
// a stop as it goes.
struct polled_findings {
  task_findings& into;

  void offer(const int* points, int size, std::uint64_t hash, bool has_chord,
             std::vector<char>& marks) {
    into.offer(points, size, hash, has_chord, marks);
  }
  void limit(const std::vector<int>& points) { into.limit(points); }
  void cut() { into.cut(); }
  // A stop has to take effect inside stop_if_requested; the value returned here does not end the
  // search.
  bool stopping() {
    stop_if_requested();
    return false;
  }
};

// The tasks of the start point s in the share, from `first`, the run's
// number of s's first task; calls take(number, prefix, depth) for each.
// Returns the number of s's tasks.
template <class Take>
std::uint64_t split_share(fast_cycle_search& splitter, int s, std::uint64_t first,
                          const work_share& share, task_prefixes& prefixes, Take take) {
  long long cuts_before_tasks = 0;  // the merge splits again and counts them
  splitter.split_into_tasks(s, prefixes, cuts_before_tasks);
  const std::uint64_t count = prefixes.count();
  // For part 2 of 3, a start point with 5 tasks from number 4 on has numbers 4 to 8, of which 4
  // and 7 leave remainder 1 and are taken.
  for (std::uint64_t t = 0; t < count; ++t)
    if (share.holds(first + t)) take(first + t, prefixes.prefix(t), prefixes.length(t));
  return count;
}

share_counts search_alone(const compact_adjacency& graph, int points,
                          const std::vector<int>& starts, const work_share& share,
                          part_writer& out) {
  const std::unique_ptr<fast_cycle_search> search(new fast_cycle_search(graph, points));
  task_prefixes prefixes;
  share_counts counts;
  const std::atomic<bool> never{false};
  task_findings findings;
  findings.abandon = &never;
  // The count so far is the next start point's first number: after one with 5 tasks, the tasks of
  // the next start at 5.
  for (const int s : starts)
    counts.tasks += split_share(*search, s, counts.tasks, share, prefixes,
                                [&](std::uint64_t number, const int* prefix, int depth) {
                                  // One findings object serves all tasks here; without emptying
                                  // it, a task's record would repeat what the tasks before it
                                  // found.
                                  findings.offers.clear();
                                  findings.limits = limit_paths();
                                  findings.cuts = 0;
                                  polled_findings polled{findings};
                                  search->follow_task(s, prefix, depth, polled);
                                  out.record(number, findings);
                                  ++counts.searched;
                                });
  return counts;
}

class share_scheduler;
share_scheduler* running = nullptr;

class share_scheduler {
 public:
  // The window grows with the threads: 4 of them allow 320 tasks. Workers start in the body, when
  // the lock and queue they use already exist.
  share_scheduler(const compact_adjacency& graph, int points, int threads)
      : graph(graph), points(points), window(static_cast<std::size_t>(threads) * 64 + 64) {
    start_search_threads(
        threads, [this](int) { work(); }, workers);
    running = this;
  }
  // Joins the workers also when an exception leaves search_share; destroying a joinable
  // std::thread would end the program.
  ~share_scheduler() { halt(); }
  share_scheduler(const share_scheduler&) = delete;
  share_scheduler& operator=(const share_scheduler&) = delete;

  bool started() const { return !workers.empty(); }

  void add(std::uint64_t number, int s, const int* prefix, int depth, part_writer& out) {
    std::unique_ptr<task> next(new task);
    next->number = number;
    next->s = s;
    // Copied, because the caller refills the same task_prefixes for the next start point while
    // this task may still be waiting.
    next->prefix.assign(prefix, prefix + depth);
    next->findings.abandon = &abandon;
    {
      const std::lock_guard<std::mutex> hold(lock);
      queue.push_back(std::move(next));
    }
    task_waiting.notify_one();
    write_done(out, waiting::while_full);
  }

  enum class waiting { no, while_full, until_empty };

  // Writes the tasks done at the front of the queue, in order; waits for
  // the front while the queue is full, or until it is empty.
  void write_done(part_writer& out, waiting until) {
    for (;;) {
      std::unique_ptr<task> front;
      {
        std::unique_lock<std::mutex> hold(lock);
        if (failure.any()) {
          // Copied under the lock, which is then released: halt takes the same mutex, and so must
          // the workers before they can leave.
          const thread_failure met = failure;
          hold.unlock();
          halt();
          met.rethrow();
        }
        const bool wait = until == waiting::until_empty  ? !queue.empty()
                          : until == waiting::while_full ? queue.size() >= window
                                                         : false;
        if (!queue.empty() && queue.front()->done) {
          front = std::move(queue.front());
          queue.pop_front();
          // `handed` is also the index of the next untaken task, so it moves with the front: 5
          // queued and 3 handed become 4 and 2.
          --handed;
        } else if (wait) {
          // The wait is bounded so that a stop request is noticed even while the front task runs
          // long.
          done_waiting.wait_for(hold, std::chrono::milliseconds(50));
        } else {
          return;
        }
      }
      if (front != nullptr) {
        // Recorded without the lock, so workers go on taking and finishing tasks during the write.
        out.record(front->number, front->findings);
        ++searched;
      } else {
        stop_if_requested();
      }
    }
  }

  // Every task added: waits for them all and writes them.
  std::uint64_t finish(part_writer& out) {
    {
      // Set under the lock, so that a worker about to sleep cannot miss it. Workers still take
      // what is queued and leave once nothing is left.
      const std::lock_guard<std::mutex> hold(lock);
      closed = true;
    }
    task_waiting.notify_all();
    write_done(out, waiting::until_empty);
    halt();
    return searched;
  }

  // May be called again: the joined threads are cleared from the list. It must not run on a
  // worker, which would then join itself.
  void halt() {
    stop_search_threads(lock, abandon, task_waiting, workers);
    if (running == this) running = nullptr;
  }

 private:
  struct task {
    std::uint64_t number = 0;
    int s = 0;
    std::vector<int> prefix;
    task_findings findings;
    bool done = false;  // under the lock
  };

  void work() {
    run_search_thread([this] { search_tasks(); }, lock, abandon, failure, task_waiting,
                      done_waiting);
  }

  void search_tasks() {
    // Made inside the guarded body, so that running out of memory here reaches the main thread as
    // a failure.
    const std::unique_ptr<fast_cycle_search> search(new fast_cycle_search(graph, points));
    for (;;) {
      task* next = nullptr;
      {
        std::unique_lock<std::mutex> hold(lock);
        task_waiting.wait(hold, [this] {
          return abandon.load(std::memory_order_relaxed) || handed < queue.size() || closed;
        });
        if (abandon.load(std::memory_order_relaxed) || handed == queue.size()) return;
        // The plain pointer stays good as the deque changes, since the task itself does not move
        // and is not popped before it is done.
        next = queue[handed++].get();
      }
      // An abandoned task stays unmarked, so its partial findings are not recorded.
      if (!search->follow_task(next->s, next->prefix.data(), static_cast<int>(next->prefix.size()),
                               next->findings))
        return;
      {
        const std::lock_guard<std::mutex> hold(lock);
        next->done = true;
      }
      done_waiting.notify_one();
    }
  }

  const compact_adjacency& graph;
  const int points;
  const std::size_t window;  // tasks added but not yet written
  std::deque<std::unique_ptr<task>> queue;
  std::size_t handed = 0;  // of the queue's front tasks, those taken by a thread
  bool closed = false;
  thread_failure failure;  // under the lock
  std::uint64_t searched = 0;
  std::atomic<bool> abandon{false};
  std::mutex lock;
  std::condition_variable task_waiting;
  std::condition_variable done_waiting;
  std::vector<std::thread> workers;
};

}  // namespace

share_counts search_share(const compact_adjacency& graph, int points,
                          const std::vector<int>& starts, const work_share& share, int threads,
                          part_writer& out) {
  if (threads <= 1) return search_alone(graph, points, starts, share, out);
  share_scheduler scheduler(graph, points, threads);
  if (!scheduler.started()) return search_alone(graph, points, starts, share, out);
  const std::unique_ptr<fast_cycle_search> splitter(new fast_cycle_search(graph, points));
  task_prefixes prefixes;
  share_counts counts;
  for (const int s : starts) {
    counts.tasks += split_share(*splitter, s, counts.tasks, share, prefixes,
                                [&](std::uint64_t number, const int* prefix, int depth) {
                                  scheduler.add(number, s, prefix, depth, out);
                                });
    // Needed besides the checks in write_done, as a start point may have no task in this share.
    stop_if_requested();
  }
  counts.searched = scheduler.finish(out);
  return counts;
}

void halt_share_search() {
  if (running != nullptr) running->halt();
}
