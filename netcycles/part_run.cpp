/*
 * Searches one share of a run's work and gives the part file its final name only once it is whole.
 * run_part checks the options and file names, reads the network, builds the adjacency and the list
 * of start points, and has search_share write to a part_writer opened on a temporary name, which
 * is then finished and renamed. The temporary name and the share's text live at file scope because
 * the functions handed to prepare_output take no arguments, so both must be set before that call.
 */
#include "netcycles/part_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <istream>
#include <new>
#include <string>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/limit_paths.h"
#include "netcycles/network_fingerprint.h"
#include "netcycles/part_file.h"
#include "netcycles/part_merge.h"
#include "netcycles/search_globals.h"
#include "netcycles/share_search.h"
#include "network/count_text.h"
#include "network/output_file.h"
#include "network/points.h"
#include "network/reader.h"
#include "network/run_files.h"
#include "network/stdin_buffer.h"
#include "network/streams.h"

namespace {

// The file being written, under its temporary name, which no merge takes.
std::string unfinished;
std::string share_text;

// Does nothing while the name is empty, which holds before run_part has chosen it and again after
// the rename.
void remove_unfinished() {
  if (!unfinished.empty()) ::unlink(unfinished.c_str());
}

// The search is halted before its file is unlinked. The result is the tail of a sentence the
// caller has begun, such as "out of memory in part 2 of 5; no part file written".
std::string no_part_written() {
  halt_share_search();
  remove_unfinished();
  return "in " + share_text + "; no part file written";
}

void report_out_of_memory() {
  std::cerr << PROGRAM_NAME << ": out of memory " << no_part_written() << "\n";
}

// The error comes in as a value because the unlink may change errno before the message is made.
// The 1 returned is the run's exit status.
int cannot(const char* what, const std::string& file, int error) {
  remove_unfinished();
  std::cerr << PROGRAM_NAME << ": cannot " << what << " " << file << ": " << std::strerror(error)
            << "\n";
  return 1;
}

}  // namespace

int run_part(const program_usage& usage, const run_start& run) {
  work_share share;
  if (!parse_work_share(run.args.value("part"), kMostParts, share))
    return usage_error(usage, "option '--part' needs I/N, whole numbers with 1 <= I <= N <= " +
                                  std::to_string(kMostParts) + ", not '" + run.args.value("part") +
                                  "'");
  for (const char* option : {"cycles", "summary"})
    if (run.args.has(option))
      return usage_error(usage, std::string("option '--") + option +
                                    "' is for the merge: a part run writes only its part file");
  const std::string path = path_in(run.directory, part_file_name(share.part, share.parts));
  LIMIT_SPILL_DIRECTORY = run.directory;
  // In the same directory as the final file, so the rename never has to cross file systems.
  unfinished = path + ".partial";
  if (!inputs_are_not_outputs(usage, {run.network}, {path, unfinished})) return 2;
  share_text = "part " + std::to_string(share.part) + " of " + std::to_string(share.parts);

  prepare_output(run, report_out_of_memory, no_part_written);
  hint_if_terminal(usage, run.network);
  try {
    setlib::setmanager<std::string> manager(0, nullptr);
    stdin_buffer input_buffer(run.network.fd, run.network.what);
    std::istream input(&input_buffer);
    get_network<silent_reader>(input, manager);
    const int n = manager.get_universe_size();
    compact_adjacency graph;
    graph.build(manager, n, [](int v) { return POINT[v].NBHD; });
    std::vector<int> starts;
    manager.for_each_index(ALL_POINTS, [&](int s) { starts.push_back(s); });
    part_writer out;
    if (!out.open(unfinished,
                  this_run_header(share.part, share.parts, n, network_fingerprint(manager))))
      return cannot("create", unfinished, out.error());
    const share_counts counts = search_share(graph, n, starts, share, SEARCH_THREADS, out);
    // Takes the run's whole task count, not just the tasks searched here, and must succeed before
    // the rename.
    if (!out.finish(counts.tasks)) return cannot("write", unfinished, out.error());
    if (std::rename(unfinished.c_str(), path.c_str()) != 0)
      return cannot(("rename " + unfinished + " to").c_str(), path, errno);
    // An empty name keeps any later clean-up from unlinking.
    unfinished.clear();
    std::cerr << PROGRAM_NAME << ": " << share_text << ": " << grouped(counts.searched)
              << " of the run's " << grouped(counts.tasks) << " tasks searched, written to " << path
              << "\n";
  } catch (const std::bad_alloc&) {
    report_out_of_memory();
    return 1;
  } catch (const limit_spill_failure& failure) {
    remove_unfinished();
    std::cerr << PROGRAM_NAME << ": cannot keep the paths cut at the limit in a temporary file: "
              << std::strerror(failure.error) << "; no part file written\n";
    return 1;
  }
  return flush_and_check_standard_output() ? 0 : 1;
}
