// What the cycle search writes for each start point, and the census that
// counts and measures its kept cycles; shared by the literal and the fast
// search.
#ifndef NETCYCLES_CYCLE_REPORT_H
#define NETCYCLES_CYCLE_REPORT_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "netcycles/begin_lines_ahead.h"
#include "netcycles/census_lines.h"
#include "netcycles/cycle_table.h"
#include "netcycles/search_globals.h"
#include "netcycles/side_jobs.h"
#include "netcycles/slot_sort.h"
#include "network/interrupts.h"
#include "network/set_printer.h"
#include "network/streams.h"
#include "setlib/listing.h"
#include "setlib/setmanager.h"

// How far the search and the census have come, for the messages of a run
// cut short.
struct search_progress {
  int start_points_measured = 0;
  long long cycles_measured = 0;
};
extern search_progress PROGRESS;

// The lines that a start point's search begins with.
template <class T>
void write_begin_lines_without_stop(int s, setlib::setmanager<T>& manager) {
  if (BEGIN_LINES_AHEAD.active()) {
    BEGIN_LINES_AHEAD.note_written();
  } else {
    print_begin_line(trace, s, manager);
    trace << std::endl;
  }
  print_begin_line(std::cout, s, manager);
  std::cout << std::endl;
}

template <class T>
void write_begin_lines(int s, setlib::setmanager<T>& manager) {
  // Between start points every line is whole.
  stop_if_requested();
  write_begin_lines_without_stop(s, manager);
}

// The census of each start point, taken as soon as its search ends: no
// later search touches its collection and its kept sets are never
// destroyed, so their order is final. Lengths go to CYCLE_LENGTHS at once,
// the measurement lines to `measurement_lines` (a spool that TRACE gets
// after the search lines), and each measured set gives its storage back
// but keeps its slot, so that later slots, and so later census orders, are
// as they would be.
class start_point_census {
 public:
  template <class T>
  start_point_census(int* length, std::ostream& measurement_lines, setlib::setmanager<T>& manager)
      : length(length), lines(manager, measurement_lines) {
    if (CYCLE_TABLE != nullptr) CYCLE_TABLE->prepare(manager);
  }

  // The census of the collection S_SET[s], in ascending slot.
  template <class T>
  void take(int s, setlib::setmanager<T>& manager) {
    for (const setlib::setid cycle : setlib::setids_of(S_SET[s], manager)) {
      const int size = manager.get_set_cardinality(cycle);
      if (size > largest_size) largest_size = size;
      ++length[size];
      const std::string& length_line = lines.write(size, cycle, manager);
      if (CYCLE_TABLE != nullptr) CYCLE_TABLE->write(s, cycle, length_line, manager);
      manager.release_storage(cycle);
      ++PROGRESS.cycles_measured;
    }
    manager.destroy_col(S_SET[s]);
    ++PROGRESS.start_points_measured;
  }

  // A cycle of a start point given by its set's slot and its points.
  struct listed_cycle {
    int slot;
    int size;
    const int* points;    // ascending, or, with a word count, the words of its set
    int word_count = 0;   // (32 points a word)
    bool packed = false;  // two points to an int, the first in its low 16 bits

    template <class Visit>
    void for_each_point(Visit visit) const {
      if (packed) {
        for (int k = 0; k < size; ++k)
          visit(static_cast<int>(static_cast<std::uint32_t>(points[k / 2]) >> (16 * (k % 2)) &
                                 0xFFFF));
        return;
      }
      if (word_count == 0) {
        for (int k = 0; k < size; ++k) visit(points[k]);
        return;
      }
      for (int w = 0; w < word_count; ++w)
        for (std::uint32_t bits = static_cast<std::uint32_t>(points[w]); bits != 0;
             bits &= bits - 1)
          visit(w * 32 + __builtin_ctz(bits));
    }
  };
  // The census of the start point s whose cycles are listed, in any order:
  // measured in ascending slot, as take() measures a collection.
  void take_listed(int s, std::vector<listed_cycle>& cycles) {
    sort_by_slot(cycles);
    for (const listed_cycle& cycle : cycles) measure_listed(s, cycle);
    ++PROGRESS.start_points_measured;
  }

  // A census of listed cycles whose lines threads format, for lists long
  // enough (goes_on_threads), in two steps: begin_on_threads sorts the
  // cycles by slot and hands the first batches out, on any thread, while
  // the census before it, if any, may still be written with the other set
  // of formatters; end_on_threads, on the main thread, writes the batches
  // in order as they are done. Batches are formatted by one job each, at
  // most kInFlight at a time, each slot of that window with its formatter.
  struct census_on_threads {
    struct batch {
      std::size_t from = 0, to = 0;  // of the list
      std::string measurement_text, length_text;
      std::unique_ptr<side_job> job;
    };
    std::vector<batch> window;  // jobs hold their batch's place: never resized once out
    std::size_t count = 0;      // batches
    std::size_t handed_out = 0;
    // Of kFormatterSets: a census may begin while the one before it is
    // still written, each with formatters of its own.
    int formatter_set = 0;
  };
  static constexpr int kFormatterSets = 2;
  static bool goes_on_threads(std::size_t cycles) {
    return CYCLE_TABLE == nullptr && cycles >= 2 * kBatch;
  }
  void begin_on_threads(std::vector<listed_cycle>& cycles, census_on_threads& batches,
                        side_job_runner& helpers);
  void end_on_threads(const std::vector<listed_cycle>& cycles, census_on_threads& batches,
                      side_job_runner& helpers);

  // The census of the start point s whose cycles list(measure) gives to
  // measure, one listed_cycle at a time, in ascending slot.
  template <class List>
  void take_in_slot_order(int s, List list) {
    list([this, s](const listed_cycle& cycle) { measure_listed(s, cycle); });
    ++PROGRESS.start_points_measured;
  }

  // The largest cycle measured so far, 0 before any.
  int largest() const { return largest_size; }

  // Sorts cycles by slot (see slot_sort.h).
  static void sort_by_slot(std::vector<listed_cycle>& cycles) {
    ::sort_by_slot(cycles, [](const listed_cycle& c) { return c.slot; });
  }

  // The measurement lines go to `out` from here on.
  void measure_into(std::ostream& out) { lines.measure_into(out); }
  // Work of the main thread's between the batches of a census on threads,
  // which may be long; none when empty.
  void between_batches(std::function<void()> work) { batch_work = std::move(work); }

 private:
  void measure_listed(int s, const listed_cycle& cycle) {
    if (cycle.word_count == 0 && !cycle.packed) {
      measure(s, cycle.points, cycle.size);
      return;
    }
    listed_points.clear();
    cycle.for_each_point([this](int v) { listed_points.push_back(v); });
    measure(s, listed_points.data(), cycle.size);
  }

  void measure(int s, const int* points, int size) {
    if (size > largest_size) largest_size = size;
    ++length[size];
    const std::string& length_line = lines.write(size, points);
    if (CYCLE_TABLE != nullptr) CYCLE_TABLE->write(s, points, size, length_line);
    ++PROGRESS.cycles_measured;
  }

  // Cycles formatted by one job, and jobs in flight at most.
  static constexpr std::size_t kBatch = 1024;
  static constexpr std::size_t kInFlight = 32;
  static constexpr std::size_t kAhead = 4;  // cycles whose points are fetched ahead

  // Hands out the batches whose slots in the window are free once the
  // batch `next` is the next to write.
  void hand_out_batches(const std::vector<listed_cycle>& cycles, census_on_threads& batches,
                        std::size_t next, side_job_runner& helpers);

  int* length;
  census_lines lines;
  std::vector<std::unique_ptr<census_formatter>> formatters[kFormatterSets];
  std::function<void()> batch_work;
  std::vector<int> listed_points;
  int largest_size = 0;
};

inline void start_point_census::begin_on_threads(std::vector<listed_cycle>& cycles,
                                                 census_on_threads& batches,
                                                 side_job_runner& helpers) {
  sort_by_slot(cycles);
  batches.count = (cycles.size() + kBatch - 1) / kBatch;
  batches.window.resize(std::min(batches.count, kInFlight));
  std::vector<std::unique_ptr<census_formatter>>& set =
      formatters[static_cast<std::size_t>(batches.formatter_set)];
  while (set.size() < batches.window.size()) set.push_back(lines.formatter());
  hand_out_batches(cycles, batches, 0, helpers);
}

inline void start_point_census::hand_out_batches(const std::vector<listed_cycle>& cycles,
                                                 census_on_threads& batches, std::size_t next,
                                                 side_job_runner& helpers) {
  const std::size_t slots = batches.window.size();
  for (; batches.handed_out < batches.count && batches.handed_out < next + slots;
       ++batches.handed_out) {
    census_on_threads::batch& b = batches.window[batches.handed_out % slots];
    b.from = batches.handed_out * kBatch;
    b.to = std::min(cycles.size(), b.from + kBatch);
    b.measurement_text.clear();
    b.length_text.clear();
    census_formatter& formatter =
        *formatters[static_cast<std::size_t>(batches.formatter_set)][batches.handed_out % slots];
    b.job.reset(new side_job([&b, &cycles, &formatter] {
      for (std::size_t k = b.from; k < b.to; ++k) {
        // In slot order the points lie at random in the lanes' lists.
        if (k + kAhead < b.to) __builtin_prefetch(cycles[k + kAhead].points);
        const listed_cycle& cycle = cycles[k];
        b.length_text += formatter.format(
            cycle.size, [&cycle](auto visit) { cycle.for_each_point(visit); }, b.measurement_text);
      }
    }));
    helpers.hand_out(*b.job);
  }
}

inline void start_point_census::end_on_threads(const std::vector<listed_cycle>& cycles,
                                               census_on_threads& batches,
                                               side_job_runner& helpers) {
  try {
    for (std::size_t next = 0; next < batches.count; ++next) {
      hand_out_batches(cycles, batches, next, helpers);
      census_on_threads::batch& done = batches.window[next % batches.window.size()];
      helpers.complete(*done.job);
      if (batch_work) batch_work();
      lines.write_formatted(done.measurement_text, done.length_text);
      for (std::size_t k = done.from; k < done.to; ++k) {
        if (cycles[k].size > largest_size) largest_size = cycles[k].size;
        ++length[cycles[k].size];
      }
      PROGRESS.cycles_measured += static_cast<long long>(done.to - done.from);
    }
  } catch (...) {
    // Threads may still be formatting into the window.
    helpers.stop_all();
    throw;
  }
  ++PROGRESS.start_points_measured;
}

#endif
