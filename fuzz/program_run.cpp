#include "fuzz/program_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sanitizer/lsan_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

// The inline 8-bit coverage counters of every instrumented object, laid out
// by the linker between these two symbols.
extern "C" {
extern uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak));
void __real_exit(int status);
}

namespace {

// Seconds a run may take. The cycle search is exponential on some networks
// by design; a run that needs longer is cut, and that is no finding.
const unsigned kBudgetSeconds = 5;
// Largest file a run may write. A longer write fails, and the program must
// then say so and end with status 1.
const rlim_t kFileLimit = 64 << 20;
// A leak check costs about twice the run. Every run of a replay (the first
// runs of a process) is checked, later fuzzing runs one in kLeakCheckEvery:
// leaks sit on paths that many inputs take.
const long kLeakCheckAll = 1000;
const long kLeakCheckEvery = 8;
long runs = 0;

struct shared_state {
  int finished;  // set by the child when it ends through exit or main's return
  int status;
  int leaked;
};

shared_state* shared = nullptr;
uint8_t* shared_counters = nullptr;
std::size_t counter_count = 0;

// Plain arrays: they are set before the dynamic initialisers run.
char scratch[4096];  // holds the files that the start-up of the process opens
char run_dir[4096];  // emptied before every run
int original_cwd = -1;
pid_t parent_pid = 0;
const program_under_test* in_child = nullptr;  // set in a child only

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "fuzz harness: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

std::string in_run_dir(const std::string& name) { return std::string(run_dir) + "/" + name; }

void remove_entries(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    if (::unlink(path.c_str()) != 0 && errno == EISDIR) {
      remove_entries(path);
      ::rmdir(path.c_str());
    }
  }
  ::closedir(d);
}

void remove_scratch() {
  if (::getpid() != parent_pid || scratch[0] == '\0') return;
  remove_entries(scratch);
  ::rmdir(scratch);
}

// Anything that the start-up of the process opens goes into the scratch
// directory, which holds a "PARAMETERS" so that no reason of a failure is
// left behind for the children.
__attribute__((constructor(101))) void enter_scratch() {
  original_cwd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const char* tmp = std::getenv("TMPDIR");
  std::snprintf(scratch, sizeof scratch, "%s/netfuzz.XXXXXX",
                tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
  if (::mkdtemp(scratch) == nullptr) die("mkdtemp");
  std::snprintf(run_dir, sizeof run_dir, "%s/run", scratch);
  if (::mkdir(run_dir, 0700) != 0) die("mkdir");
  if (::chdir(scratch) != 0) die("chdir");
  const int fd = ::open("PARAMETERS", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) die("open");
  ::close(fd);
}

void write_file(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) die("open");
  const char* p = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) die("write");
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

bool read_file(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buffer[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return true;
}

void redirect(const std::string& path, int target, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0 || ::dup2(fd, target) < 0) die("redirect");
  ::close(fd);
}

// The end of a child's run: the files are flushed as the process exit would
// flush them, leaks are looked for, and the coverage goes to the parent.
[[noreturn]] void finish_child(int status) {
  in_child->flush_streams();
  std::cout.flush();
  std::cerr.flush();
  // The leak report goes apart from what the program wrote.
  redirect(".leaks", 2, O_WRONLY | O_CREAT | O_TRUNC);
  if (runs <= kLeakCheckAll || runs % kLeakCheckEvery == 0)
    shared->leaked = __lsan_do_recoverable_leak_check();
  if (counter_count > 0) std::memcpy(shared_counters, __start___sancov_cntrs, counter_count);
  shared->status = status;
  __atomic_store_n(&shared->finished, 1, __ATOMIC_SEQ_CST);
  ::_exit(status);
}

[[noreturn]] void run_child(const program_under_test& program, run_mode mode) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::signal(SIGALRM, SIG_DFL);
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit files{kFileLimit, kFileLimit};
  ::setrlimit(RLIMIT_FSIZE, &files);
  if (::chdir(run_dir) != 0) die("chdir");
  if (mode == run_mode::input_is_trace && ::link(".stdin", "TRACE") != 0) die("link");
  redirect(".stdin", 0, O_RDONLY);
  redirect(".stdout", 1, O_WRONLY | O_CREAT | O_TRUNC);
  redirect(".stderr", 2, O_WRONLY | O_CREAT | O_TRUNC);
  if (mode == run_mode::standard_output_closed) ::close(1);
  in_child = &program;
  program.start();
  ::alarm(kBudgetSeconds);
  finish_child(program.run_main());
}

}  // namespace

// Every fork copies the parent's page tables, so the parent stays small: a
// short quarantine of freed memory, which still outlasts one run's frees.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

// Every exit of the program ends its child here; the fuzzer's own exits go
// on to the real exit.
extern "C" void __wrap_exit(int status) {
  if (in_child != nullptr) finish_child(status);
  __real_exit(status);
}

void program_run_init(int* argc, char*** argv) {
  // A child forked while another thread holds a lock can hang on it, so the
  // fuzzer must run no thread of its own beside this one: no RSS thread.
  // Flags given later win, so this one is added at the end.
  static std::vector<char*> args(*argv, *argv + *argc);
  static char no_rss_thread[] = "-rss_limit_mb=0";
  args.push_back(no_rss_thread);
  *argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  *argv = args.data();

  parent_pid = ::getpid();
  if (original_cwd < 0 || ::fchdir(original_cwd) != 0) die("fchdir");
  std::atexit(remove_scratch);
  if (__start___sancov_cntrs != nullptr && __stop___sancov_cntrs > __start___sancov_cntrs)
    counter_count = static_cast<std::size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
  void* memory = ::mmap(nullptr, sizeof(shared_state) + counter_count, PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) die("mmap");
  shared = static_cast<shared_state*>(memory);
  shared_counters = static_cast<uint8_t*>(memory) + sizeof(shared_state);
}

run_outcome run_program(const program_under_test& program, const std::string& input,
                        bool with_parameters, const std::string& parameters, run_mode mode) {
  remove_entries(run_dir);
  write_file(in_run_dir(".stdin"), input);
  if (with_parameters) write_file(in_run_dir("PARAMETERS"), parameters);
  std::memset(shared, 0, sizeof(shared_state));
  ++runs;

  std::cout.flush();
  std::cerr.flush();
  const pid_t child = ::fork();
  if (child < 0) die("fork");
  if (child == 0) run_child(program, mode);
  int wait_status = 0;
  while (::waitpid(child, &wait_status, 0) < 0)
    if (errno != EINTR) die("waitpid");

  run_outcome outcome;
  read_file(in_run_dir(".stdout"), outcome.out);
  read_file(in_run_dir(".stderr"), outcome.err);
  read_file(in_run_dir(".stdin"), outcome.input_after);
  const bool finished = __atomic_load_n(&shared->finished, __ATOMIC_SEQ_CST) != 0;
  if (!finished && WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGALRM) {
    outcome.over_budget = true;
    return outcome;
  }
  if (!finished) {
    outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
    fail_run("the program died without exiting", outcome);
  }
  if (shared->leaked) {
    read_file(in_run_dir(".leaks"), outcome.err);
    fail_run("the program leaked memory", outcome);
  }
  outcome.status = shared->status;
  outcome.over_budget = outcome.err.find(": File too large\n") != std::string::npos;
  // The child's counters start as a copy of the parent's, so the larger of
  // the two is the count of this run.
  for (std::size_t i = 0; i < counter_count; ++i)
    if (shared_counters[i] > __start___sancov_cntrs[i])
      __start___sancov_cntrs[i] = shared_counters[i];
  for (const std::string& name : program.output_files) {
    std::string text;
    outcome.files.push_back(read_file(in_run_dir(name), text) ? text
                                                              : "\x01"
                                                                "absent");
  }
  return outcome;
}

void fail_run(const char* what, const run_outcome& outcome) {
  std::fprintf(stderr, "\n==== fuzz harness: %s (status %d)\n", what, outcome.status);
  std::fprintf(stderr, "---- standard output (first 2000 bytes):\n%.*s\n", 2000,
               outcome.out.c_str());
  std::fprintf(stderr, "---- standard error (first 20000 bytes):\n%.*s\n", 20000,
               outcome.err.c_str());
  std::abort();
}
