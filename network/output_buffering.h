// When buffered lines reach the kernel. By lines, every line is one write,
// as it goes out. In blocks, complete lines collect in large writes and a
// flush writes nothing by itself: while any buffer holds bytes, a timer sets
// OUTPUT_DUE every 50 ms, and the program writes the complete lines at its
// next flush or safe point (stop_if_requested, which the search and the
// reader reach often), so that no line waits more than 100 ms and `tail -f`
// stays live.
//
// The main thread stays the only writer. A flusher thread would need a lock
// on every line, and a signal handler that wrote would race the buffers;
// the handler only sets the flag. It is installed with SA_RESTART, so that
// no system call of the program fails with EINTR because of it (the
// reader's poll, which never restarts, already waits in a loop).
#ifndef NETWORK_OUTPUT_BUFFERING_H
#define NETWORK_OUTPUT_BUFFERING_H

#include <csignal>

enum class output_buffering { lines, blocks };

// Until the program chooses, every line is one write.
extern output_buffering OUTPUT_BUFFERING;

// Set by the timer: lines have waited long enough.
extern volatile std::sig_atomic_t OUTPUT_DUE;

// In blocks, standard error is also tied to every buffer, so that whatever
// it says comes after the lines written before it. Call before anything is
// written.
void set_output_buffering(output_buffering mode);

// A buffer in blocks that held nothing now holds bytes.
void output_held();

// Writes the complete lines of every buffer now.
void write_due_output();

inline void write_output_if_due() {
  if (OUTPUT_DUE != 0) write_due_output();
}

#endif
