// The search state that every level of the cycle search shares.
#ifndef NETCYCLES_SEARCH_GLOBALS_H
#define NETCYCLES_SEARCH_GLOBALS_H

#include "setlib/setmanager.h"

// The longest cycle that a search counts. A build for comparisons may set
// another (NET_MAX_LENGTH).
#ifdef NET_MAX_LENGTH
const int MAX_LENGTH = NET_MAX_LENGTH;
#else
const int MAX_LENGTH = 1000;
#endif

// The most points that a path of this run may have: MAX_LENGTH, or the
// bound of --max-length, under which no limit line is written.
extern int PATH_LIMIT;
extern bool LIMIT_LINES;
// Paths that reached PATH_LIMIT + 1 points and were cut there; under a
// ring-size bound, also those cut sooner because they could not close
// within it.
extern long long PATHS_CUT;
// Threads that search side by side (--threads); 1 searches on the main
// thread alone.
extern int SEARCH_THREADS;

// Position 1 holds the start point, position CYCLE_LENGTH the last point of
// the path; the point that breaks the limit is stored before the test.
extern int CYCLE_SEQ[MAX_LENGTH + 2];
extern int CYCLE_LENGTH;
extern setlib::setid PROCESSED_NODES;
extern setlib::colid S_SET[];

#endif
