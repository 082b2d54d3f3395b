// SIGINT, SIGTERM and SIGHUP stop a run at its next safe point, between
// whole lines, so that every file ends in a complete line and the user is
// told what the files hold.
#ifndef NETWORK_INTERRUPTS_H
#define NETWORK_INTERRUPTS_H

#include <csignal>
#include <string>

#include "network/output_buffering.h"

// The signal that asked the run to stop, 0 while none did.
extern volatile std::sig_atomic_t STOP_SIGNAL;

// Installs the handlers. A second signal of the same kind ends the process
// at once, for a user who does not want to wait.
void install_stop_handlers();

// Flushes what the program has written and returns what its files hold,
// for the line on standard error ("TRACE holds ...").
using stop_report = std::string (*)();
void set_stop_report(stop_report report);

// Writes "<program>: interrupted <report>" and ends the process with status
// 128 + the signal number.
[[noreturn]] void stop_for_signal();

// Work done now and then at the same safe points (the progress line), or
// nullptr. Called about once every 16384 checks.
extern void (*PERIODIC_WORK)();
extern unsigned PERIODIC_COUNT;

// Also where lines held for a while are written, at a safe point the
// program reaches often even while it writes nothing.
inline void stop_if_requested() {
  if (STOP_SIGNAL != 0) stop_for_signal();
  write_output_if_due();
  if (PERIODIC_WORK != nullptr && (++PERIODIC_COUNT & 0x3fffu) == 0) PERIODIC_WORK();
}

#endif
