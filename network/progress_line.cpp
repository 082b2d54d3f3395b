#include "network/progress_line.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

double monotonic_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string elapsed_text(double seconds) {
  const long total = static_cast<long>(seconds);
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

std::string size_text(long long bytes) {
  const char* const units[] = {"B", "kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1000 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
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
