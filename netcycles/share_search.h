// The search of one share of a run's tasks (--part I/N). The tasks are
// numbered in the run's order, every start point ascending and each one's
// tasks in the order split_into_tasks gives them; the share holds those
// numbered I - 1 modulo N, so that a start point of many tasks is spread
// over the parts. Threads take the share's tasks in order; the main thread
// splits ahead and writes the findings to the part file in task order.
#ifndef NETCYCLES_SHARE_SEARCH_H
#define NETCYCLES_SHARE_SEARCH_H

#include <cstdint>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/part_file.h"

struct work_share {
  std::uint32_t part = 1;  // from 1
  std::uint32_t parts = 1;
  bool holds(std::uint64_t task) const { return task % parts == part - 1; }
};

// Reads "I/N", 1 <= I <= N <= `most`.
bool parse_work_share(const std::string& text, std::uint32_t most, work_share& share);

struct share_counts {
  std::uint64_t tasks = 0;     // of the whole run
  std::uint64_t searched = 0;  // of the share
};

// Searches the share's tasks from `starts` (ascending) on `threads`
// threads and writes a record a task to `out`. Throws std::bad_alloc when
// memory ran out; a stop signal ends the run at the next safe point.
share_counts search_share(const compact_adjacency& graph, int points,
                          const std::vector<int>& starts, const work_share& share, int threads,
                          part_writer& out);

// Stops the threads of the share's search, if it runs.
void halt_share_search();

#endif
