// One pass over the network: every point in turn deletes the neighbours
// that its closure takes in, and stands for them from then on. The shipped
// build runs the fast pass; netreduce_literal runs the literal one.
#ifndef NETREDUCE_SUBSUMPTION_PASS_H
#define NETREDUCE_SUBSUMPTION_PASS_H

#include "netreduce/fast_pass.h"
#include "netreduce/literal_pass.h"
#include "network/build_variants.h"
#include "setlib/setmanager.h"

// Returns the number of points deleted; adds them to `pass_subsumed`.
template <class T>
int delete_subsumed_elements(setlib::setid pass_subsumed, setlib::setmanager<T>& manager) {
  if constexpr (LITERAL_PATHS)
    return delete_subsumed_elements_literal(pass_subsumed, manager);
  else
    return delete_subsumed_elements_fast(pass_subsumed, manager);
}

#endif
