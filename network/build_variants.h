// The one place that says which algorithms a build runs. The shipped
// programs run the fast ones. The twin builds exist to be compared with
// them, byte for byte: NET_LITERAL_PATHS runs the literal algorithms
// (netreduce_literal, netcycles_literal), NET_NO_PRUNING the fast search
// without its dead-branch pruning (netcycles_unpruned).
//
// The switches are read only where an algorithm is chosen: in
// delete_subsumed_elements and chordless_cycles, and in the fast search
// where it prunes.
#ifndef NETWORK_BUILD_VARIANTS_H
#define NETWORK_BUILD_VARIANTS_H

#ifdef NET_LITERAL_PATHS
constexpr bool LITERAL_PATHS = true;
#else
constexpr bool LITERAL_PATHS = false;
#endif

#ifdef NET_NO_PRUNING
constexpr bool PRUNE_DEAD_BRANCHES = false;
#else
constexpr bool PRUNE_DEAD_BRANCHES = true;
#endif

#endif
