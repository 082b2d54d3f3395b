// One status line on a terminal's standard error while a long run works:
// drawn after its first second, redrawn a few times a second, erased
// before anything else is written there. Scripts, whose standard error is
// no terminal, get nothing.
#ifndef NETWORK_PROGRESS_LINE_H
#define NETWORK_PROGRESS_LINE_H

#include <string>

class progress_line {
 public:
  using describe = std::string (*)();

  // Shows what `text` says from now on, when standard error is a terminal.
  void start(describe text);
  // Redraws the line if it is due; cheap when it is not.
  void tick();
  // Takes the line off the terminal and stops showing it.
  void finish();

 private:
  describe text = nullptr;
  double started = 0;
  double drawn = 0;
  bool shown = false;
};

// The seconds since some fixed point, for the line's timing.
double monotonic_seconds();

#endif
