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

#include "netcycles/chorded_holders.h"
#include "netcycles/compact_adjacency.h"
#include "netcycles/cycle_index.h"
#include "netcycles/cycle_store.h"
#include "netcycles/limit_paths.h"
#include "netcycles/path_records.h"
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

// The lane, of `lanes`, of a closed path by the hash of its points. Bits
// that the lanes' own hash tables hardly place by.
inline int equal_sets_lane_of(std::uint64_t hash, int lanes) {
  return static_cast<int>((hash >> 40) % static_cast<std::uint64_t>(lanes));
}

// How a start point's closed paths are shared out among lanes.
// - By pair alone (`by_pair` lanes, all of them): a lane then finds every
//   outcome of its paths.
// - With chords in scan order, every offered path is kept; a chordless
//   member is replaced by its equal alone, a chorded one by its first
//   later path that it holds (its equal among them). So each chordless
//   path goes to a lane by its hash, which finds equal sets (the first
//   `by_hash` lanes), and every path to one by its pair, which keeps the
//   chorded ones and finds what replaces them (the `by_pair` lanes after
//   those). A start point of few neighbours has few pairs, and most paths
//   are chordless: the hash splits their work as finely as there are lanes
//   (task_scheduler::lanes_for).
struct lane_layout {
  int by_hash = 0;
  int by_pair = 1;
  int count() const { return by_hash + by_pair; }
};

struct task_findings {
  std::vector<int> offers;  // for each closed path: its size, whether it has a chord, its points
  limit_paths limits;       // for each path that passed the limit: its size, its points ascending
  long long cuts = 0;
  const std::atomic<bool>* abandon = nullptr;
  // For a search on threads, the closed paths sorted out by lane (see
  // lane_layout) instead: each its number among the task's, size, whether
  // it has a chord, points; the lane that keeps each, and (where lanes go
  // by hash too) its lane by pair; and how many there are. `offers` is then
  // left empty.
  std::vector<path_records> by_lane;
  std::vector<std::uint16_t> lane_of_path;
  std::vector<std::uint16_t> pair_lane_of_path;
  int path_count = 0;
  lane_layout layout;

  // Closed paths go to lanes as they are found.
  // The start point's neighbours, ascending: which pair a path's lane is.
  const int* start_neighbours = nullptr;
  int start_degree = 0;

  void sort_into(lane_layout lanes) {
    layout = lanes;
    by_lane.clear();
    by_lane.resize(static_cast<std::size_t>(lanes.count()));
  }

  void offer(const int* points, int size, std::uint64_t hash, bool has_chord, std::vector<char>&) {
    // Dropped whatever the collection holds (see cycle_index::offer).
    if (has_chord && points[size - 1] < points[1]) return;
    if (!by_lane.empty()) {
      const int number = path_count++;
      const int pair_lane = layout.by_hash + offer_lane_of(points, size, layout.by_pair,
                                                           start_neighbours, start_degree);
      // A chorded path's equal is chorded too, and holds it: its lane by
      // pair finds both.
      const bool hashed = layout.by_hash > 0 && !has_chord;
      const int owner = hashed ? equal_sets_lane_of(hash, layout.by_hash) : pair_lane;
      by_lane[static_cast<std::size_t>(owner)].add(number, hash, has_chord, points, size);
      lane_of_path.push_back(static_cast<std::uint16_t>(owner));
      if (layout.by_hash == 0) return;
      if (hashed)
        by_lane[static_cast<std::size_t>(pair_lane)].add(number, hash, has_chord, points, size);
      pair_lane_of_path.push_back(static_cast<std::uint16_t>(pair_lane));
      return;
    }
    offers.push_back(size);
    offers.push_back(has_chord ? 1 : 0);
    offers.insert(offers.end(), points, points + size);
  }
  void limit(const std::vector<int>& points) { limits.add_path(points); }
  void cut() { ++cuts; }
  bool stopping() const { return abandon->load(std::memory_order_relaxed); }

  // Sorts the closed paths out into lanes, and frees them.
  void sort_out(lane_layout lanes);
};

// A lane of a start point's closed paths, offered in search order (see
// lane_layout):
// - by pair: those of some of the pairs of the start's neighbours on them,
//   to a collection index of their own. A member that holds an offered
//   cycle, or lies inside it, has the same two neighbours of the start (see
//   cycle_index), so each pair's outcome depends on its own paths alone;
// - by hash, where every path is kept: the chordless paths, to a collection
//   index, where each meets only its equal;
// - by pair, beside those by hash: to the chorded holders (chorded_holders).
// So lanes can run side by side. Each says, for the members it finds
// replaced, which path replaced them.
class offer_lane {
 public:
  enum class kind { whole_pairs, equal_sets, chorded_holders_by_pair };

  offer_lane(const compact_adjacency& graph, int points, kind what)
      : what(what), index(graph, points, PRUNE_DEAD_BRANCHES), holders(points) {
    index.reset();
  }

  // Offers the closed paths of `records` (numbered among their task's), in
  // order; the task's first path is number `first` in search order.
  // `marks` is all zero, one flag a point, and is left so.
  void offer_all(const path_records& records, int first, std::vector<char>& marks) {
    if (what != kind::chorded_holders_by_pair) {
      records.for_each(
          room, [&](int number, std::uint64_t hash, bool has_chord, const int* points, int size) {
            offer(first + number, hash, points, size, has_chord, marks);
          });
      return;
    }
    // While the lane holds no chorded path, a chordless one has nothing
    // to meet there.
    records.for_each(
        room, [&](bool has_chord) { return has_chord || holders.any(); },
        [&](int number, std::uint64_t, bool has_chord, const int* points, int size) {
          holders.offer(first + number, points, size, has_chord,
                        [&](int member, int by) { claim(member, by); });
        });
  }

  // Once every path is offered: the points of the kept cycles that last.
  void finish() {
    holders.for_each_lasting([&](int number, const cycle_store& sets, setlib::setid cycle) {
      list_lasting(number, sets, cycle);
    });
    settled_cycles& settled = index.settled_members();
    for (std::size_t i = 0; i < kept_numbers.size(); ++i) {
      if (!lasts[i]) continue;
      const int slot = slot_of_kept[i];
      int size = 0;
      if (const int* points = settled.points_of(slot, size)) {
        ++outcome.lasting_count;
        outcome.lasting.push_back(kept_numbers[i]);
        outcome.lasting.push_back(size);
        outcome.lasting.push_back(size);
        outcome.lasting.insert(outcome.lasting.end(), points, points + size);
      } else {
        list_lasting(kept_numbers[i], store, setlib::setid{slot, store.get_univ_id()});
      }
    }
    // What is left is only what the replay reads.
    settled.clear();
    index.release_room();
    store.release();
    holders.release();
    std::vector<int>().swap(number_in_slot);
    std::vector<std::size_t>().swap(kept_place_in_slot);
    std::vector<int>().swap(slot_of_kept);
    std::vector<int>().swap(kept_numbers);
    std::vector<char>().swap(lasts);
  }

  // Hands over what became of the paths offered since the last call, in
  // the order offered: in `said`, pairs of numbers, a member and then the
  // path that replaces it; by pair alone, in `kept`, the paths kept (in
  // the other lanes every path is). Both are left for the caller.
  void hand_over(std::vector<int>& said, std::vector<int>& kept) {
    said.clear();
    said.swap(replaced_since);
    kept.clear();
    if (what != kind::whole_pairs) return;
    kept.assign(kept_numbers.begin() + static_cast<std::ptrdiff_t>(kept_handed_over),
                kept_numbers.end());
    kept_handed_over = kept_numbers.size();
  }

  // What became of the lane's paths, by their numbers, once it is done.
  struct outcome_by_number {
    // For each kept path that lasts here, in the order offered: its
    // number, its size, then its points ascending after their count, or
    // its set's words after minus their count.
    std::vector<int> lasting;
    std::size_t lasting_count = 0;  // of the paths listed there
  } outcome;

 private:
  // Lists a lasting path's set: as its words where they are fewer than its
  // points.
  void list_lasting(int number, const cycle_store& sets, setlib::setid cycle) {
    const int count = sets.get_set_cardinality(cycle);
    const std::uint32_t* const words = sets.words_of(cycle);
    const int word_count = sets.get_nwords(cycle);
    std::vector<int>& list = outcome.lasting;
    ++outcome.lasting_count;
    list.push_back(number);
    list.push_back(count);
    if (word_count < count) {
      list.push_back(-word_count);
      const std::size_t at = list.size();
      list.resize(at + static_cast<std::size_t>(word_count));
      for (int w = 0; w < word_count; ++w)
        list[at + static_cast<std::size_t>(w)] = static_cast<int>(words[w]);
    } else {
      list.push_back(count);
      std::size_t at = list.size();
      list.resize(at + static_cast<std::size_t>(count));
      sets.for_each_index(cycle, [&](int v) { list[at++] = v; });
    }
  }

  void claim(int member, int by) {
    replaced_since.push_back(member);
    replaced_since.push_back(by);
  }

  void offer(int number, std::uint64_t hash, const int* points, int size, bool has_chord,
             std::vector<char>& marks) {
    // The index reads the marks only for a cycle with chords, or to check
    // a member under the same hash: most first copies need none.
    const bool marked = has_chord || index.may_hold_equal(points, size, hash);
    if (marked)
      for (int k = 0; k < size; ++k) marks[points[k]] = 1;
    const int slot = index.offer(points, size, hash, has_chord, marks, store);
    if (marked)
      for (int k = 0; k < size; ++k) marks[points[k]] = 0;
    if (slot < 0) return;
    for (const int replaced_slot : index.replaced()) {
      const std::size_t replaced = static_cast<std::size_t>(replaced_slot);
      claim(number_in_slot[replaced], number);
      lasts[kept_place_in_slot[replaced]] = 0;
    }
    if (static_cast<std::size_t>(slot) >= number_in_slot.size()) {
      number_in_slot.resize(static_cast<std::size_t>(slot) + 1, -1);
      kept_place_in_slot.resize(number_in_slot.size(), 0);
    }
    number_in_slot[static_cast<std::size_t>(slot)] = number;
    kept_place_in_slot[static_cast<std::size_t>(slot)] = kept_numbers.size();
    kept_numbers.push_back(number);
    slot_of_kept.push_back(slot);
    lasts.push_back(1);
  }

  const kind what;
  std::vector<int> room;  // the points of the path being offered
  cycle_store store;
  cycle_index index;
  chorded_holders holders;
  std::vector<int> number_in_slot;              // of the kept path whose set is in each slot
  std::vector<std::size_t> kept_place_in_slot;  // and where it is in kept_numbers
  std::vector<int> slot_of_kept;
  std::vector<int> kept_numbers;
  std::vector<char> lasts;          // of each kept path: not replaced yet
  std::vector<int> replaced_since;  // pairs not handed over yet
  std::size_t kept_handed_over = 0;
};

inline void task_findings::sort_out(lane_layout lanes) {
  std::vector<int> found;
  found.swap(offers);
  sort_into(lanes);
  std::vector<char> unused;
  for (std::size_t at = 0; at < found.size(); at += 2 + static_cast<std::size_t>(found[at])) {
    const int* const points = found.data() + at + 2;
    offer(points, found[at], hash_of_points(points, found[at]), found[at + 1] != 0, unused);
  }
}

#endif
