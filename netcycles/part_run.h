// A run that searches one share of the work (--part I/N) and writes what it
// found to the part file netcycles-part-I-of-N in the run's directory, for
// --merge to put together. It reads no PARAMETERS and writes no TRACE,
// CYCLE_LENGTHS or standard output; one line on standard error says what
// it did.
#ifndef NETCYCLES_PART_RUN_H
#define NETCYCLES_PART_RUN_H

#include "network/command_line.h"
#include "network/run_start.h"

// The most parts a run may be split into: the merge holds every part open.
constexpr long kMostParts = 1000;

// The run, once the options that a whole run shares with it are taken;
// returns its exit status.
int run_part(const program_usage& usage, const run_start& run);

#endif
