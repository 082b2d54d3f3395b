// What the searches that run side by side find, and what becomes of it:
// each task records its closed paths and limit paths in the order found;
// the tasks of a start point, offered to its collection index in their
// order, give the start point's outcome as the kept cycles and what each
// replaced, with the points of those that last. Slots are not known here:
// the run's set manager hands them out when the outcome is replayed.
#ifndef NETCYCLES_TASK_FINDINGS_H
#define NETCYCLES_TASK_FINDINGS_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "netcycles/cycle_index.h"
#include "netcycles/cycle_store.h"
#include "netcycles/point_hash.h"

struct task_findings {
  std::vector<int> offers;  // for each closed path: its size, whether it has a chord, its points
  std::vector<int> limits;  // for each path that passed the limit: its size, its points ascending
  long long cuts = 0;
  const std::atomic<bool>* abandon = nullptr;

  void offer(const int* points, int size, std::uint64_t, bool has_chord, std::vector<char>&) {
    // Dropped whatever the collection holds (see cycle_index::offer).
    if (has_chord && points[size - 1] < points[1]) return;
    offers.push_back(size);
    offers.push_back(has_chord ? 1 : 0);
    offers.insert(offers.end(), points, points + size);
  }
  void limit(const std::vector<int>& points) {
    limits.push_back(static_cast<int>(points.size()));
    limits.insert(limits.end(), points.begin(), points.end());
  }
  void cut() { ++cuts; }
  bool stopping() const { return abandon->load(std::memory_order_relaxed); }
};

// The kept cycles of a start point, numbered in the order kept.
struct start_point_outcome {
  int kept = 0;
  // The kept cycle k replaced those numbered replaced[replaced_from[k] ..
  // replaced_from[k + 1]).
  std::vector<int> replaced_from{0};
  std::vector<int> replaced;
  // For each kept cycle that lasts, in the order kept: its number, size
  // and points ascending.
  std::vector<int> lasting;
};

// The closed paths of a start point's tasks, in search order, grouped by
// the start's two neighbours on them. A member that holds an offered
// cycle, or lies inside it, has the same two neighbours of the start (see
// cycle_index), so each group's outcome depends on its own paths alone
// and the groups can be offered to indexes of their own, side by side.
struct offer_groups {
  struct place {
    int task;
    int at;  // where its record begins in the task's offers
  };
  std::vector<place> offers;            // in search order
  std::vector<std::vector<int>> paths;  // of each group: its offers' numbers, ascending

  void sort_out(const std::vector<task_findings>& tasks) {
    std::unordered_map<std::uint64_t, int> group_of_pair;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
      const std::vector<int>& records = tasks[t].offers;
      for (std::size_t at = 0; at < records.size();
           at += 2 + static_cast<std::size_t>(records[at])) {
        const int* const points = records.data() + at + 2;
        const int size = records[at];
        const std::uint64_t a = static_cast<std::uint64_t>(std::min(points[1], points[size - 1]));
        const std::uint64_t b = static_cast<std::uint64_t>(std::max(points[1], points[size - 1]));
        const auto found =
            group_of_pair.emplace(a << 32 | b, static_cast<int>(group_of_pair.size())).first;
        if (static_cast<std::size_t>(found->second) == paths.size()) paths.emplace_back();
        paths[static_cast<std::size_t>(found->second)].push_back(static_cast<int>(offers.size()));
        offers.push_back({static_cast<int>(t), static_cast<int>(at)});
      }
    }
  }
};

// What became of one group's offers, by offer number.
struct group_outcome {
  std::vector<int> kept;  // the offers kept, ascending
  // The kept offer kept[i] replaced the offers replaced[replaced_from[i] ..
  // replaced_from[i + 1]).
  std::vector<int> replaced_from{0};
  std::vector<int> replaced;
  std::vector<int> lasting;  // for each kept offer that lasts: its number, size, points ascending
};

// Offers one group's closed paths, in order, to `index` over `store` (both
// emptied for it). `marks` is all zero, one flag a point, and is left so.
inline void replay_group(const std::vector<task_findings>& tasks, const offer_groups& groups,
                         std::size_t group, cycle_index& index, cycle_store& store,
                         std::vector<char>& marks, group_outcome& outcome) {
  store.clear();
  index.reset(setlib::colid{0, store.get_univ_id()});
  std::vector<int> offer_in_slot;
  std::vector<int> slot_of_kept;
  std::vector<char> lasts;
  for (const int number : groups.paths[group]) {
    const offer_groups::place where = groups.offers[static_cast<std::size_t>(number)];
    const int* const record = tasks[static_cast<std::size_t>(where.task)].offers.data() + where.at;
    const int size = record[0];
    const bool has_chord = record[1] != 0;
    const int* const points = record + 2;
    std::uint64_t hash = 0;
    for (int k = 0; k < size; ++k) {
      marks[points[k]] = 1;
      hash += mix_point(points[k]);
    }
    const int slot = index.offer(points, size, hash, has_chord, marks, store);
    for (int k = 0; k < size; ++k) marks[points[k]] = 0;
    if (slot < 0) continue;
    for (const int replaced_slot : index.replaced()) {
      const int replaced = offer_in_slot[static_cast<std::size_t>(replaced_slot)];
      outcome.replaced.push_back(replaced);
      lasts[static_cast<std::size_t>(
          std::lower_bound(outcome.kept.begin(), outcome.kept.end(), replaced) -
          outcome.kept.begin())] = 0;
    }
    outcome.replaced_from.push_back(static_cast<int>(outcome.replaced.size()));
    if (static_cast<std::size_t>(slot) >= offer_in_slot.size())
      offer_in_slot.resize(static_cast<std::size_t>(slot) + 1, -1);
    offer_in_slot[static_cast<std::size_t>(slot)] = number;
    outcome.kept.push_back(number);
    slot_of_kept.push_back(slot);
    lasts.push_back(1);
  }
  settled_cycles& settled = index.settled_members();
  for (std::size_t i = 0; i < outcome.kept.size(); ++i) {
    if (!lasts[i]) continue;
    const int slot = slot_of_kept[i];
    outcome.lasting.push_back(outcome.kept[i]);
    int size = 0;
    if (const int* points = settled.points_of(slot, size)) {
      outcome.lasting.push_back(size);
      outcome.lasting.insert(outcome.lasting.end(), points, points + size);
    } else {
      const setlib::setid cycle{slot, store.get_univ_id()};
      outcome.lasting.push_back(store.get_set_cardinality(cycle));
      store.for_each_index(cycle, [&](int v) { outcome.lasting.push_back(v); });
    }
  }
  settled.clear();
  store.clear();
}

// The start point's outcome from its groups': kept cycles numbered in
// search order.
inline void merge_groups(const offer_groups& groups, const std::vector<group_outcome>& outcomes,
                         start_point_outcome& outcome) {
  struct kept_place {
    int group = -1;
    int index = 0;  // in the group's kept offers
  };
  std::vector<kept_place> kept(groups.offers.size());
  for (std::size_t g = 0; g < outcomes.size(); ++g)
    for (std::size_t i = 0; i < outcomes[g].kept.size(); ++i)
      kept[static_cast<std::size_t>(outcomes[g].kept[i])] = {static_cast<int>(g),
                                                             static_cast<int>(i)};
  std::vector<int> kept_number(groups.offers.size(), -1);
  for (std::size_t number = 0; number < kept.size(); ++number) {
    if (kept[number].group < 0) continue;
    const group_outcome& group = outcomes[static_cast<std::size_t>(kept[number].group)];
    const std::size_t i = static_cast<std::size_t>(kept[number].index);
    for (int r = group.replaced_from[i]; r < group.replaced_from[i + 1]; ++r)
      outcome.replaced.push_back(kept_number[static_cast<std::size_t>(group.replaced[r])]);
    outcome.replaced_from.push_back(static_cast<int>(outcome.replaced.size()));
    kept_number[number] = outcome.kept++;
  }
  // The lasting cycles in the order kept.
  std::vector<std::pair<int, const int*>> lasting;
  for (const group_outcome& group : outcomes)
    for (std::size_t at = 0; at < group.lasting.size();
         at += 2 + static_cast<std::size_t>(group.lasting[at + 1]))
      lasting.emplace_back(kept_number[static_cast<std::size_t>(group.lasting[at])],
                           group.lasting.data() + at + 1);
  std::sort(lasting.begin(), lasting.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [number, sized_points] : lasting) {
    outcome.lasting.push_back(number);
    outcome.lasting.insert(outcome.lasting.end(), sized_points, sized_points + 1 + sized_points[0]);
  }
}

#endif
