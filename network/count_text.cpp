/*
 * Formats counts, durations and sizes as short text, each function working from its argument
 * alone.
 */
#include "network/count_text.h"

#include <cstdio>

std::string grouped(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Goes from right to left, so that a comma never shifts a place still to come: 1234567 gets
  // commas at 4, then at 1.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return value < 0 ? "-" + digits : digits;
}

std::string elapsed_text(double seconds) {
  // Fractions of a second are cut off, not rounded.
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
  // Steps are of 1000, not 1024, and stop at TB, so larger values just grow: 2500 gives "2.5 kB".
  while (value >= 1000 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
}
