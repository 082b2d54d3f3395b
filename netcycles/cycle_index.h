// Finds, for a cycle offered to a start point's collection, the members that
// contain it and whether a member lies inside it, without comparing it with
// every member.
//
// Every offered cycle is the point set of a closed search path whose start
// point s has exactly two neighbours in it: the path's second and last
// points (any other path point linked to s would have closed the path
// itself). So:
// - a chordless member (its points induce just the cycle) neither contains
//   another cycle nor lies inside one, except for an equal set;
// - whatever lies inside an offered cycle c and is chordless is an induced
//   path between c's two neighbours of s, closed through s.
// - a member that contains an offered cycle, or lies inside it, has the
//   same two neighbours of s (s has only two neighbours in either set).
// Equal sets are found by a hash of the points; the chorded members that
// contain c, among the members that hold each prefix of the path offered
// before (prefix_holders). Members are also kept in lists by their two
// neighbours of s with a 64-bit summary of their points, and the chordless
// members inside a chorded c are found by listing the induced paths of c.
// A listing that grows too long gives way to the plain comparison with
// every member, so the answer is always exact.
#ifndef NETCYCLES_CYCLE_INDEX_H
#define NETCYCLES_CYCLE_INDEX_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "netcycles/compact_adjacency.h"
#include "netcycles/point_hash.h"
#include "netcycles/prefix_holders.h"
#include "netcycles/settled_cycles.h"
#include "netcycles/slot_tables.h"
#include "setlib/setmanager.h"

// Sets a flag for a scope and restores what it was when the scope ends.
class scoped_flag {
 public:
  scoped_flag(char& flag, char value) : flag(flag), saved(flag) { flag = value; }
  ~scoped_flag() { flag = saved; }
  scoped_flag(const scoped_flag&) = delete;
  scoped_flag& operator=(const scoped_flag&) = delete;

 private:
  char& flag;
  const char saved;
};

class cycle_index {
 public:
  // With `chords_in_order`, every offered path leaves each point p_a for
  // its successor before any chord end p_x of p_a that follows later on
  // the path (p_(a+1) < p_x, the second point counted as a p_a): then no
  // induced path need be listed for a cycle with chords.
  cycle_index(const compact_adjacency& graph, int points, bool chords_in_order)
      : adjacency(graph),
        chords_in_scan_order(chords_in_order),
        point_count(points),
        exact_summaries(points <= 64) {}

  // Starts the collection of a new start point.
  void reset() {
    // Its room goes too: it grows again with what the next start keeps.
    by_hash.clear();
    waiting_hashes.clear();
    if (!chords_in_scan_order) pairs.reset();
    holders.clear();
    chorded_count = 0;
  }

  // Forgets every member, as reset() does, and gives the room back; the
  // members kept as lists stay. Once a start point's search is over, and
  // before its census: the census then takes its room from the index's, not
  // on top of it (on one thread the peak of the 3-regular network of 72
  // points, 77 MiB, was that census).
  void release_room() {
    reset();
    by_hash.release();
    holders.release();
    std::vector<std::uint32_t>().swap(tag_of_slot);
    std::vector<char>().swap(chorded_slot);
    std::vector<std::uint64_t>().swap(bits_of_slot);
    std::vector<int>().swap(pair_of_slot);
    std::vector<int>().swap(place_in_pair);
    std::vector<int>().swap(place_in_chorded);
  }

  // Offers the cycle whose points are path[0..size), the start point first,
  // with its hash and whether its points have links besides the cycle's
  // own; `in_cycle` flags exactly its points (the search path's marks),
  // with the outcome of offering its set to the collection and comparing it
  // with every member in ascending slot: a set is created for it (the slot
  // that the literal search's copy takes), the members that contain it are
  // destroyed in ascending slot and it is kept; or, when a member lies
  // inside it, it is dropped. A dropped cycle is never made into a set at
  // all: creating a set and destroying it at once leaves every later slot
  // as it was. Returns the slot of the kept cycle's set, -1 when it is
  // dropped, kKeptAsList when it is kept as a list alone; replaced() then
  // lists the members it replaced.
  template <class Manager>
  int offer(const int* path, int size, std::uint64_t hash, bool has_chord,
            std::vector<char>& in_cycle, Manager& manager) {
    // A cycle with chords whose last point comes first among the start's
    // neighbours holds a member (see holds_member_inside), so no member
    // holds it: members never hold one another.
    if (has_chord && path[size - 1] < path[1]) return -1;
    // Members that contain the cycle: an equal one, or chorded ones.
    std::vector<int>& containing = scratch_slots;
    containing.clear();
    offered_bits = 0;
    for (int k = 0; k < size; ++k) offered_bits |= point_bit(path[k]);
    // The first copy of a chordless cycle has no equal: only its second
    // copy, the same path backwards, has its points, and that one's branch
    // comes later. So it is not looked up, and its hash joins the table
    // with the next few first copies'. A cycle with chords is never equal
    // to one without, so its look-up need not wait for those.
    const bool first_copy = is_first_copy(path, size, has_chord);
    if (!first_copy && !has_chord) enter_waiting_hashes();
    const int equal = first_copy ? -1 : find_equal(size, hash, in_cycle, manager);
    if (equal >= 0) {
      containing.push_back(equal);
      // It goes whatever else is found: what its destruction reads is
      // fetched meanwhile, not one miss after another.
      expect_destroy(equal, manager);
    }
    // The levels must be this path's before a chorded cycle joins them.
    if (chorded_count > 0 || has_chord)
      holders.follow(
          path, size, [&](int slot, int point) { return holds(slot, point, manager); },
          [&](int slot) {
            if (slot != equal) containing.push_back(slot);
          });
    const bool keep =
        !containing.empty() || !has_chord || !holds_member_inside(path, size, in_cycle, manager);
    if (!keep) return -1;

    // The second copy of a chordless cycle: no later offer equals it, and
    // no member is compared with it again.
    const bool last_copy = chords_in_scan_order && !has_chord && equal >= 0;
    if constexpr (Manager::keeps_last_copies) {
      if (last_copy) {
        manager.keep_last_copy(path, size);
        destroy_members(containing, manager);
        return kKeptAsList;
      }
    }
    // A chordless member is only ever compared with an equal cycle (with
    // chords in scan order, holds_member_inside looks at no member), so it
    // can be held as a list of points where that is smaller than its
    // words; its set then never gets them.
    const bool as_list = chords_in_scan_order && !has_chord &&
                         (point_count - 1) / 32 + 1 > size + 3 &&
                         *std::max_element(path, path + size) / 32 + 1 > size + 3;
    int listed = 0;
    const bool copy_equal = equal >= 0 && settled.points_of(equal, listed) == nullptr;
    // The second copy of a cycle is the first one's set, word for word.
    const setlib::setid cycle =
        copy_equal ? manager.create_set(id(equal, manager)) : manager.create_set();
    if (!copy_equal && !as_list) manager.add_indices_to_set(path, size, cycle);
    destroy_members(containing, manager);
    if (as_list) settled.keep(cycle.slot, path, size);
    if (last_copy) return cycle.slot;
    remember(cycle.slot, hash, pair_key(path, size), has_chord, offered_bits, first_copy);
    return cycle.slot;
  }

  // Whether a member may be equal to the cycle path[0..size) of this hash,
  // which has no chord: whether offer would look at any member's points to
  // find one.
  bool may_hold_equal(const int* path, int size, std::uint64_t hash) {
    if (is_first_copy(path, size, false)) return false;
    enter_waiting_hashes();
    return by_hash.any_of(hash, [](int) { return true; });
  }

  // What offer returns for a cycle that the store keeps as its point list
  // alone (see keeps_last_copies), with no set of its own.
  static constexpr int kKeptAsList = -2;

  // The slots of the members that the last kept cycle replaced, in the
  // order they were destroyed.
  const std::vector<int>& replaced() const { return scratch_slots; }

  // The members kept as point lists, for the census.
  settled_cycles& settled_members() { return settled; }

 private:
  // Destroys the members that a kept cycle replaces, in the order of the
  // slots that the set manager would have given them.
  template <class Manager>
  void destroy_members(std::vector<int>& members, Manager& manager) {
    std::sort(members.begin(), members.end(), [&manager](int a, int b) {
      return manager.hand_out_slot(a) < manager.hand_out_slot(b);
    });
    for (int slot : members) {
      const setlib::setid member = id(slot, manager);
      manager.destroy_set(member);
      forget(slot);
      settled.drop(slot);
    }
  }

  // With chords in scan order, the start's branches come in ascending
  // order of its neighbours, and a chordless cycle's second copy runs from
  // its later neighbour to its earlier one.
  bool is_first_copy(const int* path, int size, bool has_chord) const {
    return chords_in_scan_order && !has_chord && path[1] < path[size - 1];
  }

  // Enters the hashes of the first copies that wait, before anything
  // looks one up: their places in the table, which lie at random, are
  // all fetched first, so that their misses overlap.
  void enter_waiting_hashes() {
    for (const waiting_hash& w : waiting_hashes) by_hash.prefetch(w.hash);
    for (const waiting_hash& w : waiting_hashes) by_hash.insert(w.hash, w.slot);
    waiting_hashes.clear();
  }

  template <class Manager>
  void expect_destroy(int slot, const Manager& manager) const {
    manager.expect_destroy(slot);
    __builtin_prefetch(&tag_of_slot[static_cast<std::size_t>(slot)]);
    __builtin_prefetch(&chorded_slot[static_cast<std::size_t>(slot)]);
  }

  template <class Manager>
  setlib::setid id(int slot, Manager& manager) const {
    return setlib::setid{slot, manager.get_univ_id()};
  }

  // Whether the member in `slot` lies inside the cycle flagged in `in_cycle`.
  template <class Manager>
  bool inside_cycle(int slot, const std::vector<char>& in_cycle, Manager& manager) const {
    if ((bits_of_slot[slot] & ~offered_bits) != 0) return false;
    int listed = 0;
    if (const int* points = settled.points_of(slot, listed)) {
      for (int k = 0; k < listed; ++k)
        if (!in_cycle[points[k]]) return false;
      return true;
    }
    bool inside = true;
    manager.for_each_index(id(slot, manager), [&](int v) { inside = inside && in_cycle[v]; });
    return inside;
  }

  // The member's number of points, from its list where it has one.
  template <class Manager>
  int member_size(int slot, Manager& manager) const {
    int listed = 0;
    if (settled.points_of(slot, listed) != nullptr) return listed;
    return manager.get_set_cardinality(id(slot, manager));
  }

  // Whether the member in `slot` holds the point.
  template <class Manager>
  bool holds(int slot, int point, Manager& manager) const {
    if ((bits_of_slot[slot] & point_bit(point)) == 0) return false;
    return exact_summaries || manager.is_index_in_set(point, id(slot, manager)) == 1;
  }

  template <class Manager>
  int find_equal(int size, std::uint64_t hash, const std::vector<char>& in_cycle,
                 Manager& manager) const {
    int equal = -1;
    by_hash.any_of(hash, [&](int slot) {
      if (member_size(slot, manager) != size || !inside_cycle(slot, in_cycle, manager))
        return false;
      equal = slot;
      return true;
    });
    return equal;
  }

  // The start point's two neighbours on the cycle, as one key; never 0.
  static std::uint64_t pair_key(const int* path, int size) {
    const std::uint64_t a = static_cast<std::uint64_t>(std::min(path[1], path[size - 1]));
    const std::uint64_t b = static_cast<std::uint64_t>(std::max(path[1], path[size - 1]));
    return (a << 32 | b) + 1;
  }

  // The chorded members with the same two neighbours of the start point.
  const member_list& chorded_with(const int* path, int size) {
    static const member_list none;
    const int found = pairs.find(pair_key(path, size));
    return found < 0 ? none : pairs.at(found).chorded;
  }

  // The members with the same two neighbours of the start point.
  const member_list& members_with(const int* path, int size) {
    static const member_list none;
    const int found = pairs.find(pair_key(path, size));
    return found < 0 ? none : pairs.at(found).all;
  }

  void remember(int slot, std::uint64_t hash, std::uint64_t pair, bool has_chord,
                std::uint64_t bits, bool first_copy) {
    if (first_copy) {
      waiting_hashes.push_back(waiting_hash{hash, slot});
      if (waiting_hashes.size() == kWaitingHashes) enter_waiting_hashes();
    } else {
      by_hash.insert(hash, slot);
    }
    if (static_cast<std::size_t>(slot) >= tag_of_slot.size()) {
      // Half as much again, not twice: the start point that keeps the
      // most sets sets the peak.
      const std::size_t room = static_cast<std::size_t>(slot) * 3 / 2 + 16;
      grow_to(tag_of_slot, room);
      grow_to(chorded_slot, room);
      grow_to(bits_of_slot, room);
      if (!chords_in_scan_order) {
        grow_to(place_in_pair, room);
        grow_to(pair_of_slot, room);
        grow_to(place_in_chorded, room);
      }
    }
    bits_of_slot[slot] = bits;
    tag_of_slot[slot] = hash_slots::tag(hash);
    chorded_slot[slot] = has_chord;
    // Only holds_member_inside reads the lists by pair, and only without
    // chords in scan order.
    if (!chords_in_scan_order) {
      const int lists = pairs.find_or_add(pair);
      pair_of_slot[slot] = lists;
      pairs.at(lists).all.add(bits, slot, place_in_pair);
      if (has_chord) pairs.at(lists).chorded.add(bits, slot, place_in_chorded);
    }
    if (has_chord) {
      holders.add(slot);
      ++chorded_count;
    }
  }

  // Resizes to exactly `room` entries (resize alone would double them).
  template <class Entry>
  static void grow_to(std::vector<Entry>& entries, std::size_t room) {
    entries.reserve(room);
    entries.resize(room);
  }

  void forget(int slot) {
    enter_waiting_hashes();
    by_hash.erase_tagged(tag_of_slot[slot], slot);
    if (!chords_in_scan_order) {
      keyed_lists::lists& lists = pairs.at(pair_of_slot[slot]);
      lists.all.drop(slot, place_in_pair);
      if (chorded_slot[slot]) lists.chorded.drop(slot, place_in_chorded);
    }
    if (chorded_slot[slot]) {
      holders.drop(slot);
      --chorded_count;
    }
  }

  // Whether a member lies strictly inside the chorded cycle: a chorded
  // member, or a chordless one, which is an induced path between the two
  // neighbours of the start point in the cycle, closed through the start.
  template <class Manager>
  bool holds_member_inside(const int* path, int size, std::vector<char>& in_cycle,
                           Manager& manager) {
    // The points of the cycle other than the start hold an induced path Q
    // from its last point to its second; the start closes Q into a
    // chordless cycle. When the last point comes first among the start's
    // neighbours, its branch was searched before this one and closed every
    // such cycle, and a chordless member stays until an equal set replaces
    // it: one lies inside this cycle.
    if (path[size - 1] < path[1]) return true;
    // The start's branch through the second point is searched first. A
    // member of that branch inside this cycle would leave its path at some
    // point p_a for a later cycle point, a chord end p_x; where p_x came
    // after p_a's successor p_(a+1) on this path, that branch was searched
    // later. With `chords_in_scan_order` every offered path has each chord
    // (p_a, p_x) so, and nothing lies inside.
    if (chords_in_scan_order) return false;
    // Only members with the same two neighbours of the start can lie inside.
    const member_list& candidates = members_with(path, size);
    const auto inside = [&](int slot) { return inside_cycle(slot, in_cycle, manager); };
    if (candidates.size() > 16) {
      if (chorded_count > 0 && chorded_with(path, size).any_inside(offered_bits, inside))
        return true;
      const int budget = 4 * static_cast<int>(candidates.size());
      int steps = 0;
      const int found = find_induced_path(path, size, in_cycle, manager, budget, steps);
      if (found >= 0) return found == 1;
    }
    // Few candidates, or too many induced paths to list: look at each.
    return candidates.any_inside(offered_bits, inside);
  }

  // Lists the induced paths from path[1] to path[size - 1] among the
  // cycle's points other than the start, and looks each closed cycle up
  // among the members. 1 found, 0 none, -1 over budget.
  template <class Manager>
  int find_induced_path(const int* path, int size, std::vector<char>& in_cycle, Manager& manager,
                        int budget, int& steps) {
    const int start = path[0];
    const int from = path[1];
    const int to = path[size - 1];
    // Routes keep off the start while they are listed.
    const scoped_flag start_left_out(in_cycle[start], 0);
    // Made when first needed: an index with chords in scan order never
    // lists a route.
    if (on_route.empty()) {
      links_to_route.assign(static_cast<std::size_t>(point_count), 0);
      on_route.assign(static_cast<std::size_t>(point_count), 0);
    }
    // Plain pointers: the flags are chars, through which any store could
    // change a vector's own fields as far as the compiler knows.
    const char* const cycle = in_cycle.data();
    const int* const links = links_to_route.data();
    const char* const routed = on_route.data();
    // A route holds cycle points other than the start, each at most once.
    scratch_route.resize(static_cast<std::size_t>(size));
    scratch_next.resize(static_cast<std::size_t>(size));
    scratch_hash.resize(static_cast<std::size_t>(size));
    int* const route = scratch_route.data();
    const int** const next = scratch_next.data();
    std::uint64_t* const hash = scratch_hash.data();  // of the start and route[0..k]
    int last_at = 0;
    route[0] = from;
    next[0] = adjacency.begin(from);
    hash[0] = mix_point(start) + mix_point(from);
    touch(from, +1);
    int result = 0;
    while (last_at >= 0) {
      const int last = route[last_at];
      const int*& w = next[last_at];
      if (w == adjacency.end(last)) {
        touch(last, -1);
        --last_at;
        continue;
      }
      const int u = *w++;
      // u may join when it lies on the cycle, off the route, and is linked
      // to no route point but the last one.
      if (!cycle[u] || links[u] != 1 || routed[u]) continue;
      if (++steps > budget) {
        result = -1;
        break;
      }
      if (u == to) {
        if (closes_a_member(hash[last_at] + mix_point(to), last_at + 3, to, start, manager)) {
          result = 1;
          break;
        }
        continue;
      }
      ++last_at;
      route[last_at] = u;
      next[last_at] = adjacency.begin(u);
      hash[last_at] = hash[last_at - 1] + mix_point(u);
      touch(u, +1);
    }
    for (; last_at >= 0; --last_at) touch(route[last_at], -1);
    return result;
  }

  // Puts v on the route (+1) or takes it off (-1), counting for every point
  // its links to route points.
  void touch(int v, int delta) {
    on_route[v] = delta > 0;
    int* const links = links_to_route.data();
    for (const int* w = adjacency.begin(v); w != adjacency.end(v); ++w) links[*w] += delta;
  }

  // Whether a member is the closed route: the start, the route and `to`,
  // `size` points with the given hash. Such a member has every point on
  // the route or at its ends.
  template <class Manager>
  bool closes_a_member(std::uint64_t hash, int size, int to, int start, Manager& manager) {
    enter_waiting_hashes();
    return by_hash.any_of(hash, [&](int slot) {
      const setlib::setid member = id(slot, manager);
      if (manager.get_set_cardinality(member) != size) return false;
      bool same = true;
      manager.for_each_index(member,
                             [&](int v) { same = same && (v == start || v == to || on_route[v]); });
      return same;
    });
  }

  const compact_adjacency& adjacency;
  const bool chords_in_scan_order;
  const int point_count;
  hash_slots by_hash;
  // First copies whose hashes are not in by_hash yet, at most
  // kWaitingHashes of them: no look-up can find one before its second copy.
  struct waiting_hash {
    std::uint64_t hash;
    int slot;
  };
  static constexpr std::size_t kWaitingHashes = 32;
  std::vector<waiting_hash> waiting_hashes;
  std::vector<std::uint32_t> tag_of_slot;  // of the hash that each slot is under
  keyed_lists
      pairs;  // members by the start point's two neighbours on them, without chords in scan order
  // Without chords in scan order: each slot's lists and its places there.
  std::vector<int> pair_of_slot;
  std::vector<int> place_in_pair;
  std::vector<int> place_in_chorded;
  std::vector<char> chorded_slot;
  std::vector<std::uint64_t> bits_of_slot;
  std::uint64_t offered_bits = 0;  // of the cycle being offered
  long long chorded_count = 0;
  std::vector<int> links_to_route;  // of each point to the route's points
  std::vector<char> on_route;
  std::vector<int> scratch_slots;
  std::vector<int> scratch_route;
  std::vector<const int*> scratch_next;
  std::vector<std::uint64_t> scratch_hash;
  settled_cycles settled;
  prefix_holders holders;      // the chorded members
  const bool exact_summaries;  // one bit a point
};

#endif
