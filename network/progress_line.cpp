/*
 * Draws one status line that overwrites itself; a null `text` means off, so tick returns at once
 * when start found no terminal or finish has run.
 */
#include "network/progress_line.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "network/count_text.h"

double monotonic_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void progress_line::start(describe describe_text) {
  if (!::isatty(2)) return;
  text = describe_text;
  started = monotonic_seconds();
  drawn = started;
}

void progress_line::tick() {
  if (text == nullptr) return;
  const double now = monotonic_seconds();
  // Started at 10.0 s, the line first appears at the first tick from 11.0 s on; later draws are at
  // least 0.25 s apart.
  if (now - started < 1.0 || now - drawn < 0.25) return;
  drawn = now;
  std::cout.flush();
  // Back to the line's start, the text, and the rest of the old line cleared.
  std::cerr << "\r" << text() << ", " << elapsed_text(now - started) << "\x1b[K";
  std::cerr.flush();
  shown = true;
}

void progress_line::finish() {
  if (shown) {
    std::cerr << "\r\x1b[K";
    std::cerr.flush();
  }
  shown = false;
  text = nullptr;
}
