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
#include "network/streams.h"

namespace {

// The shortest text that reads back as the same float; JSON has no
// infinities or NaNs, so those become strings.
std::string json_float(float value) {
  if (std::isnan(value)) return "\"nan\"";
  if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// errno of a failed write, 0 when all of `text` was written.
int write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

std::string summary_json(const run_facts& facts) {
  long long cycles = 0;
  std::string distribution;
  for (int k = 0; k < facts.sizes; ++k) {
    if (facts.length[k] == 0) continue;
    cycles += facts.length[k];
    if (!distribution.empty()) distribution += ", ";
    distribution += "\"" + std::to_string(k) + "\": " + std::to_string(facts.length[k]);
  }
  std::string json = "{\n";
  json += "  \"version\": \"" NET_VERSION "\",\n";
  json += std::string("  \"complete\": ") + (facts.complete ? "true" : "false") + ",\n";
  json += "  \"stopped\": " + (facts.complete ? std::string("null") : "\"" + facts.stopped + "\"") + ",\n";
  json += "  \"start_points\": " + std::to_string(facts.points) + ",\n";
  json += "  \"start_points_measured\": " + std::to_string(facts.start_points_measured) + ",\n";
  json += "  \"points\": " + std::to_string(facts.points) + ",\n";
  json += "  \"links\": " + std::to_string(facts.links) + ",\n";
  json += "  \"parameters\": {\"N\": " + std::to_string(N) + ", \"v_a\": " + std::to_string(v_a) +
          ", \"v_b\": " + std::to_string(v_b) + ", \"l_a\": " + json_float(l_a) +
          ", \"l_b\": " + json_float(l_b) + ", \"l_bound\": " + std::to_string(l_bound) +
          ", \"l_linker\": " + std::to_string(l_linker) + "},\n";
  json += "  \"max_length\": " + std::to_string(facts.max_length) + ",\n";
  json += "  \"cycles\": " + std::to_string(cycles) + ",\n";
  json += "  \"distribution\": {" + distribution + "}\n";
  json += "}\n";
  return json;
}

void run_summary::open(const std::string& path) { placeholder.open(path); }

bool run_summary::write(bool complete, const std::string& stopped, int start_points_measured,
                        const int* length, int sizes) {
  const std::string& path = placeholder.file_name();
  const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
  int error = 0;
  try {
    facts.complete = complete;
    facts.stopped = stopped;
    facts.start_points_measured = start_points_measured;
    facts.length = length;
    facts.sizes = sizes;
    const std::string text = summary_json(facts);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno;
    } else {
      error = write_all(fd, text);
      if (::close(fd) != 0 && error == 0) error = errno;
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
