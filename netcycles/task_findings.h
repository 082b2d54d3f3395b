// What the searches that run side by side find, and what becomes of it:
// each task records its closed paths and limit paths in the order found,
// its closed paths sorted out into lanes; each lane, offered its paths in
// search order, gives the paths it kept, what each replaced, and the points
// of those that last. Slots are not known here: they are handed out when
// the start point is replayed (see parallel_search.h).
#ifndef NETCYCLES_TASK_FINDINGS_H
#define NETCYCLES_TASK_FINDINGS_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/cycle_index.h"
#include "netcycles/cycle_store.h"
#include "netcycles/limit_paths.h"
#include "netcycles/point_hash.h"
#include "netcycles/settled_cycles.h"
#include "network/build_variants.h"

// The lane, of `lanes`, of the closed path `points`: by the pair of the
// start's neighbours on it (see offer_lane), `neighbours` the start's
// neighbours, ascending. The pairs are numbered by the neighbours' places,
// so that a start of few neighbours has each pair in a lane of its own.
inline int offer_lane_of(const int* points, int size, int lanes, const int* neighbours,
                         int degree) {
  const auto place = [&](int v) {
    return static_cast<long long>(std::lower_bound(neighbours, neighbours + degree, v) -
                                  neighbours);
  };
  const long long a = place(points[1]);
  const long long b = place(points[size - 1]);
  const long long low = std::min(a, b);
  const long long high = std::max(a, b);
  return static_cast<int>((high * (high - 1) / 2 + low) % lanes);
}

struct task_findings {
  std::vector<int> offers;  // for each closed path: its size, whether it has a chord, its points
  limit_paths limits;       // for each path that passed the limit: its size, its points ascending
  long long cuts = 0;
  const std::atomic<bool>* abandon = nullptr;
  // For a search on threads, the closed paths sorted out by lane (see
  // offer_lane) instead: each its number among the task's, size, whether
  // it has a chord, points; the lane of each in turn; and how many there
  // are. `offers` is then left empty.
  std::vector<std::vector<int>> by_lane;
  std::vector<std::uint16_t> lane_of_path;
  int path_count = 0;

  // Closed paths go to lanes as they are found, `lanes` of them.
  // The start point's neighbours, ascending: which pair a path's lane is.
  const int* start_neighbours = nullptr;
  int start_degree = 0;

  void sort_into(int lanes) { by_lane.assign(static_cast<std::size_t>(lanes), {}); }

  void offer(const int* points, int size, std::uint64_t, bool has_chord, std::vector<char>&) {
    // Dropped whatever the collection holds (see cycle_index::offer).
    if (has_chord && points[size - 1] < points[1]) return;
    if (!by_lane.empty()) {
      const int lane = offer_lane_of(points, size, static_cast<int>(by_lane.size()),
                                     start_neighbours, start_degree);
      std::vector<int>& records = by_lane[static_cast<std::size_t>(lane)];
      records.push_back(path_count++);
      records.push_back(size);
      records.push_back(has_chord ? 1 : 0);
      records.insert(records.end(), points, points + size);
      lane_of_path.push_back(static_cast<std::uint16_t>(lane));
      return;
    }
    offers.push_back(size);
    offers.push_back(has_chord ? 1 : 0);
    offers.insert(offers.end(), points, points + size);
  }
  void limit(const std::vector<int>& points) { limits.add_path(points); }
  void cut() { ++cuts; }
  bool stopping() const { return abandon->load(std::memory_order_relaxed); }

  // Sorts the closed paths out into `lanes` lanes, by the pair of the
  // start's neighbours on each, and frees them.
  void sort_out(int lanes);
};

// A lane of a start point's closed paths: those of some of the pairs of
// the start's neighbours on them, offered in search order to a collection
// index of their own. A member that holds an offered cycle, or lies inside
// it, has the same two neighbours of the start (see cycle_index), so each
// pair's outcome depends on its own paths alone: lanes can run side by
// side, each as the search from the start alone would offer its paths.
class offer_lane {
 public:
  offer_lane(const compact_adjacency& graph, int points)
      : index(graph, points, PRUNE_DEAD_BRANCHES) {
    index.reset();
  }

  // Offers the closed paths of `records` (each its number among its
  // task's, size, whether it has a chord, points in path order), in order;
  // the task's first path is number `first` in search order. `marks` is all
  // zero, one flag a point, and is left so.
  void offer_all(const std::vector<int>& records, int first, std::vector<char>& marks) {
    for (std::size_t at = 0; at < records.size();
         at += 3 + static_cast<std::size_t>(records[at + 1])) {
      offer(first + records[at], records.data() + at + 3, records[at + 1], records[at + 2] != 0,
            marks);
    }
  }

  // Once every path is offered: the points of the kept cycles that last.
  void finish() {
    settled_cycles& settled = index.settled_members();
    for (std::size_t i = 0; i < outcome.kept.size(); ++i) {
      if (!lasts[i]) continue;
      const int slot = slot_of_kept[i];
      outcome.lasting.push_back(outcome.kept[i]);
      int size = 0;
      if (const int* points = settled.points_of(slot, size)) {
        outcome.lasting.push_back(size);
        outcome.lasting.push_back(size);
        outcome.lasting.insert(outcome.lasting.end(), points, points + size);
      } else {
        // As its words where they are fewer than its points.
        const setlib::setid cycle{slot, store.get_univ_id()};
        const int count = store.get_set_cardinality(cycle);
        const std::uint32_t* const words = store.words_of(cycle);
        const int word_count = store.get_nwords(cycle);
        outcome.lasting.push_back(count);
        if (word_count < count) {
          outcome.lasting.push_back(-word_count);
          for (int w = 0; w < word_count; ++w)
            outcome.lasting.push_back(static_cast<int>(words[w]));
        } else {
          outcome.lasting.push_back(count);
          store.for_each_index(cycle, [&](int v) { outcome.lasting.push_back(v); });
        }
      }
    }
    // What is left is only what the replay reads.
    settled.clear();
    store.clear();
    std::vector<int>().swap(number_in_slot);
    std::vector<std::size_t>().swap(kept_place_in_slot);
    std::vector<int>().swap(slot_of_kept);
    std::vector<char>().swap(lasts);
  }

  // What became of the lane's paths, by their numbers.
  struct outcome_by_number {
    std::vector<int> kept;  // ascending
    // The path kept[i] replaced the paths replaced[replaced_from[i] ..
    // replaced_from[i + 1]).
    std::vector<int> replaced_from{0};
    std::vector<int> replaced;
    // For each kept path that lasts: its number, its size, then its points
    // ascending after their count, or its set's words after minus their
    // count.
    std::vector<int> lasting;
  } outcome;

 private:
  static std::uint64_t hash_of(const int* points, int size) {
    std::uint64_t hash = 0;
    for (int k = 0; k < size; ++k) hash += mix_point(points[k]);
    return hash;
  }

  void offer(int number, const int* points, int size, bool has_chord, std::vector<char>& marks) {
    for (int k = 0; k < size; ++k) marks[points[k]] = 1;
    const std::uint64_t hash = hash_of(points, size);
    const int slot = index.offer(points, size, hash, has_chord, marks, store);
    for (int k = 0; k < size; ++k) marks[points[k]] = 0;
    if (slot < 0) return;
    for (const int replaced_slot : index.replaced()) {
      const std::size_t replaced = static_cast<std::size_t>(replaced_slot);
      outcome.replaced.push_back(number_in_slot[replaced]);
      lasts[kept_place_in_slot[replaced]] = 0;
    }
    outcome.replaced_from.push_back(static_cast<int>(outcome.replaced.size()));
    if (static_cast<std::size_t>(slot) >= number_in_slot.size()) {
      number_in_slot.resize(static_cast<std::size_t>(slot) + 1, -1);
      kept_place_in_slot.resize(number_in_slot.size(), 0);
    }
    number_in_slot[static_cast<std::size_t>(slot)] = number;
    kept_place_in_slot[static_cast<std::size_t>(slot)] = outcome.kept.size();
    outcome.kept.push_back(number);
    slot_of_kept.push_back(slot);
    lasts.push_back(1);
  }

  cycle_store store;
  cycle_index index;
  std::vector<int> number_in_slot;              // of the kept path whose set is in each slot
  std::vector<std::size_t> kept_place_in_slot;  // and where it is in outcome.kept
  std::vector<int> slot_of_kept;
  std::vector<char> lasts;  // of each kept path: not replaced yet
};

inline void task_findings::sort_out(int lanes) {
  std::vector<int> found;
  found.swap(offers);
  sort_into(lanes);
  std::vector<char> unused;
  for (std::size_t at = 0; at < found.size(); at += 2 + static_cast<std::size_t>(found[at]))
    offer(found.data() + at + 2, found[at], 0, found[at + 1] != 0, unused);
}

#endif
