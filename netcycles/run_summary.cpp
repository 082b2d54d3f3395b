/*
 * Formats the facts of a run as one JSON object and puts it in place through a temporary file, so
 * that a reader of the final path never finds half a summary. open sets both file names and
 * reserves the text buffer, so it must come before write, which fills in the facts, formats them
 * into that buffer, writes, closes and renames. summary_json gives the same text without touching
 * a file.
 */
#include "netcycles/run_summary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "netcycles/parameters.h"
#include "netcycles/search_globals.h"
#include "network/streams.h"

namespace {

// The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator, so
// the text ends at the pointer it returns.
void append_number(std::string& out, long long value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The shortest text that reads back as the same float; JSON has no
// infinities or NaNs, so those become strings.
void append_float(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "\"nan\"";
  } else if (std::isinf(value)) {
    out += value > 0 ? "\"inf\"" : "\"-inf\"";
  } else {
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  }
}

// Ends with a comma, so another member must follow it in the object.
void append_field(std::string& out, const char* name, long long value) {
  out += "  \"";
  out += name;
  out += "\": ";
  append_number(out, value);
  out += ",\n";
}

// errno of a failed write, 0 when all of `text` was written.
int write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Taken as an error, since going round again without progress might never end.
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

void append_summary_json(const run_facts& facts, std::string& out) {
  // Summed in 64 bits: two sizes with 2000000000 cycles each already exceed an int.
  long long cycles = 0;
  for (int k = 0; k < facts.sizes; ++k) cycles += facts.length[k];
  out += "{\n  \"version\": \"" NET_VERSION "\",\n";
  out +=
      facts.complete ? "  \"complete\": true,\n  \"stopped\": null,\n" : "  \"complete\": false,\n";
  if (!facts.complete) {
    out += "  \"stopped\": \"";
    out += facts.stopped;
    out += "\",\n";
  }
  append_field(out, "start_points", facts.points);
  append_field(out, "start_points_measured", facts.start_points_measured);
  append_field(out, "points", facts.points);
  append_field(out, "links", facts.links);
  // Integers as integers; l_a and l_b as the floats they are.
  const char* const names[] = {"N", "v_a", "v_b", "l_a", "l_b", "l_bound", "l_linker"};
  // The zeros hold the places of l_a and l_b, which the loop prints as floats instead.
  const long long integers[] = {N, v_a, v_b, 0, 0, l_bound, l_linker};
  out += "  \"parameters\": {";
  for (int i = 0; i < 7; ++i) {
    out += i == 0 ? "\"" : ", \"";
    out += names[i];
    out += "\": ";
    if (i == 3 || i == 4)
      append_float(out, i == 3 ? l_a : l_b);
    else
      append_number(out, integers[i]);
  }
  out += "},\n";
  append_field(out, "max_length", facts.max_length);
  append_field(out, "cycles", cycles);
  out += "  \"distribution\": {";
  bool first = true;
  for (int k = 0; k < facts.sizes; ++k) {
    // Sizes without cycles are left out, so counts 0, 0, 0, 4, 0, 2 give {"3": 4, "5": 2}.
    if (facts.length[k] == 0) continue;
    out += first ? "\"" : ", \"";
    first = false;
    append_number(out, k);
    out += "\": ";
    append_number(out, facts.length[k]);
  }
  out += "}\n}\n";
}

std::string summary_json(const run_facts& facts) {
  std::string out;
  append_summary_json(facts, out);
  return out;
}

void run_summary::open(const std::string& path) {
  placeholder.open(path);
  // The process number keeps runs that share a path from writing to the same temporary file.
  temporary = path + "." + std::to_string(::getpid()) + ".tmp";
  // Room for every size up to the bound, so that a run out of memory can
  // still write its summary.
  text.reserve(1024 + 24 * (static_cast<std::size_t>(MAX_LENGTH) + 1));
}

bool run_summary::write(bool complete, const char* stopped, int start_points_measured,
                        const int* length, int sizes) {
  const std::string& path = placeholder.file_name();
  int error = 0;
  try {
    facts.complete = complete;
    facts.stopped = stopped;
    facts.start_points_measured = start_points_measured;
    facts.length = length;
    facts.sizes = sizes;
    // Clearing keeps the capacity reserved in open.
    text.clear();
    append_summary_json(facts, text);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno;
    } else {
      error = write_all(fd, text);
      // A close can report a write that failed late; an earlier error is kept, as it came first.
      if (::close(fd) != 0 && error == 0) error = errno;
      // Reached without error only when all the text is written, so a failure before this leaves
      // whatever stood at the path as it was.
      if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
      if (error != 0) ::unlink(temporary.c_str());
    }
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  if (error == 0) return true;
  std::cerr << PROGRAM_NAME << ": cannot write " << path << ": " << std::strerror(error) << "\n";
  return false;
}
