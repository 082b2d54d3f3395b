// Starting the threads of a search: they leave the stop signals and the
// flush timer's to the main thread, which alone reads their flags and stops
// them at a safe point, and a run takes as many as the system gives.
#ifndef NETCYCLES_SEARCH_THREADS_H
#define NETCYCLES_SEARCH_THREADS_H

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "netcycles/limit_paths.h"

// Blocks of up to 32 MiB (the allocator's most) come from the heap, whose
// free top goes back to the system past 1 GiB.
constexpr int kHeldInTheHeap = 32 << 20;
constexpr int kTrimmedPast = 1 << 30;

// Adds up to `count` threads that run body(k), k = 0, 1, ..., to `threads`.
template <class Body>
void start_search_threads(int count, Body body, std::vector<std::thread>& threads) {
  // The threads make and free lists of up to many megabytes all the time.
  // Left to the allocator's defaults, each went to the system and back:
  // fresh pages to fault in, and a flush of every thread's address cache
  // at each unmapping. Held in the heap instead, polymer 57 and the
  // complete network of 200 points ran 5% faster on 8 threads.
  mallopt(M_MMAP_THRESHOLD, kHeldInTheHeap);
  mallopt(M_TRIM_THRESHOLD, kTrimmedPast);
  sigset_t stop_signals;
  sigset_t previous;
  sigemptyset(&stop_signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGRTMIN}) sigaddset(&stop_signals, s);
  pthread_sigmask(SIG_BLOCK, &stop_signals, &previous);
  for (int k = 0; k < count; ++k) {
    try {
      threads.emplace_back(body, k);
    } catch (const std::system_error&) {
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Has every thread stop at its next step, `abandon` set under `lock` and
// the threads waiting on `waiting` woken, and waits for them.
inline void stop_search_threads(std::mutex& lock, std::atomic<bool>& abandon,
                                std::condition_variable& waiting,
                                std::vector<std::thread>& threads) {
  {
    const std::lock_guard<std::mutex> hold(lock);
    abandon.store(true, std::memory_order_relaxed);
  }
  waiting.notify_all();
  for (std::thread& thread : threads) thread.join();
  threads.clear();
}

// What stopped a search thread before its work was done, for the main
// thread to report as if it had met it itself.
struct thread_failure {
  bool out_of_memory = false;
  int spill_error = 0;  // errno of a temporary file of limit paths

  bool any() const { return out_of_memory || spill_error != 0; }
  [[noreturn]] void rethrow() const {
    if (spill_error != 0) throw limit_spill_failure{spill_error};
    throw std::bad_alloc();
  }
};

// Runs body() as a search thread's work. What it throws that such a
// thread may meet is kept in `failure`, under `lock`; then every thread is
// asked to stop (`abandon`, `waiting`) and the main thread woken (`main`).
template <class Body>
void run_search_thread(Body body, std::mutex& lock, std::atomic<bool>& abandon,
                       thread_failure& failure, std::condition_variable& waiting,
                       std::condition_variable& main) {
  thread_failure met;
  try {
    body();
    return;
  } catch (const std::bad_alloc&) {
    met.out_of_memory = true;
  } catch (const limit_spill_failure& spill) {
    met.spill_error = spill.error;
  }
  {
    const std::lock_guard<std::mutex> hold(lock);
    failure = met;
    abandon.store(true, std::memory_order_relaxed);
  }
  waiting.notify_all();
  main.notify_one();
}

#endif
