// The set manager's hand-out of set slots, played through without the sets:
// fresh slots in ascending order, freed ones again most recently freed
// first. A search on threads replays its start points' sets on it, so that
// the census order is the set manager's, at a fraction of the cost of
// making and destroying every kept set there.
#ifndef NETCYCLES_SLOT_HAND_OUT_H
#define NETCYCLES_SLOT_HAND_OUT_H

#include <vector>

#include "setlib/setmanager.h"

class slot_hand_out {
 public:
  // Goes on from where the manager's hand-out stands; the manager must
  // then make and destroy no set while this one is used.
  template <class T>
  explicit slot_hand_out(const setlib::setmanager<T>& manager)
      : waiting(manager.set_slots_in_hand_out_order()), fresh(manager.first_slot_after_them()) {
    // Handed out from the back.
    std::vector<int>(waiting.rbegin(), waiting.rend()).swap(waiting);
  }

  int create() {
    if (waiting.empty()) return fresh++;
    const int slot = waiting.back();
    waiting.pop_back();
    return slot;
  }
  void destroy(int slot) { waiting.push_back(slot); }

 private:
  std::vector<int> waiting;  // the next slot last
  int fresh;
};

#endif
