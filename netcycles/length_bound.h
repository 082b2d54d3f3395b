// The largest cycle that a run looks for.
#ifndef NETCYCLES_LENGTH_BOUND_H
#define NETCYCLES_LENGTH_BOUND_H

#include "netcycles/search_globals.h"
#include "network/command_line.h"

inline int cycle_length_bound(const command_line& args) {
  long bound = MAX_LENGTH;
  if (args.has("max-length") && parse_bounded_int(args.value("max-length"), 0, MAX_LENGTH, bound))
    return static_cast<int>(bound);
  return MAX_LENGTH;
}

#endif
