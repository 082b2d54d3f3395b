#include "network/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "network/streams.h"

volatile std::sig_atomic_t STOP_SIGNAL = 0;
void (*PERIODIC_WORK)() = nullptr;
unsigned PERIODIC_COUNT = 0;

namespace {

stop_report current_report = nullptr;

extern "C" void note_stop_signal(int signal_number) { STOP_SIGNAL = signal_number; }

}  // namespace

void install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read from a slow pipe or a terminal returns at once.
  action.sa_flags = SA_RESETHAND;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored from the start (nohup, a background job) stays so.
    struct sigaction previous {};
    if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

void set_stop_report(stop_report report) { current_report = report; }

void stop_for_signal() {
  const int signal_number = STOP_SIGNAL;
  const std::string what = current_report != nullptr ? current_report() : "";
  std::cerr << PROGRAM_NAME << ": interrupted" << (what.empty() ? "" : " ") << what << "\n";
  std::cerr.flush();
  std::exit(128 + signal_number);
}
