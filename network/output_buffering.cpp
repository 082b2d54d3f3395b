#include "network/output_buffering.h"

#include <signal.h>
#include <time.h>

#include <iostream>
#include <ostream>
#include <streambuf>

#include "network/output_file.h"

output_buffering OUTPUT_BUFFERING = output_buffering::lines;
volatile std::sig_atomic_t OUTPUT_DUE = 0;

namespace {

// Half the 100 ms that a line may wait, the other half left for the
// program to reach its next flush or safe point.
const long kFlushDelayNanoseconds = 50'000'000;

timer_t flush_timer;
bool timer_armed = false;  // touched by the main thread only

extern "C" void note_output_due(int) { OUTPUT_DUE = 1; }

bool create_flush_timer() {
  struct sigaction action {};
  action.sa_handler = note_output_due;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGRTMIN, &action, nullptr) != 0) return false;
  // A signal blocked by whoever started the run would never come.
  sigset_t timer_signal;
  sigemptyset(&timer_signal);
  sigaddset(&timer_signal, SIGRTMIN);
  if (::sigprocmask(SIG_UNBLOCK, &timer_signal, nullptr) != 0) return false;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGRTMIN;
  return ::timer_create(CLOCK_MONOTONIC, &event, &flush_timer) == 0;
}

// The stream that standard error is tied to: flushing it, as standard error
// does before each output, writes every buffer's complete lines.
class every_buffer : public std::streambuf {
 protected:
  int sync() override {
    fd_output_buffer::write_complete_lines_of_all();
    return 0;
  }
};

struct standard_error_tie {
  every_buffer buffers;
  std::ostream stream{&buffers};
  standard_error_tie() { std::cerr.tie(&stream); }
  ~standard_error_tie() { std::cerr.tie(&std::cout); }
};

}  // namespace

void set_output_buffering(output_buffering mode) {
  // Without a timer no line could be promised a write in time.
  if (mode == output_buffering::blocks && !create_flush_timer()) mode = output_buffering::lines;
  OUTPUT_BUFFERING = mode;
  if (mode == output_buffering::blocks) {
    static standard_error_tie tie;
  }
}

void output_held() {
  if (timer_armed) return;
  itimerspec once{};
  once.it_value.tv_nsec = kFlushDelayNanoseconds;
  timer_armed = ::timer_settime(flush_timer, 0, &once, nullptr) == 0;
  // Without the timer no line could be promised a write in time.
  if (!timer_armed) OUTPUT_BUFFERING = output_buffering::lines;
}

void write_due_output() {
  OUTPUT_DUE = 0;
  timer_armed = false;
  if (fd_output_buffer::write_complete_lines_of_all()) output_held();
}
