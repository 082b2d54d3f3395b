// Work of the main thread that the search threads can take on while it
// waits for it (the census lines of a start point with many cycles): each
// job runs once, on a search thread that takes it from the queue, or on
// the main thread if none has by the time it is needed.
#ifndef NETCYCLES_SIDE_JOBS_H
#define NETCYCLES_SIDE_JOBS_H

#include <atomic>
#include <functional>
#include <utility>

class side_job {
 public:
  explicit side_job(std::function<void()> work) : work(std::move(work)) {}

  // Runs it; once done() says so, what it wrote is the main thread's to
  // read, and the job may go.
  void run() {
    work();
    finished.store(true, std::memory_order_release);
  }
  bool done() const { return finished.load(std::memory_order_acquire); }

 private:
  std::function<void()> work;
  std::atomic<bool> finished{false};
};

class side_job_runner {
 public:
  virtual ~side_job_runner() = default;
  // Offers the job to the threads.
  virtual void hand_out(side_job& job) = 0;
  // Runs the job here unless a thread has taken it, and returns once it
  // is done.
  virtual void complete(side_job& job) = 0;
  // Stops every thread, which then runs no job any more: before what the
  // jobs write goes away early.
  virtual void stop_all() = 0;
};

#endif
