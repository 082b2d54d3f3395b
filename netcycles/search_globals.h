// The search state that every level of the cycle search shares.
#ifndef NETCYCLES_SEARCH_GLOBALS_H
#define NETCYCLES_SEARCH_GLOBALS_H

#include "setlib/setmanager.h"

const int MAX_LENGTH = 1000;

// Position 1 holds the start point, position CYCLE_LENGTH the last point of
// the path; the point that breaks the limit is stored before the test.
extern int CYCLE_SEQ[MAX_LENGTH + 2];
extern int CYCLE_LENGTH;
extern setlib::setid PROCESSED_NODES;
extern setlib::colid S_SET[];

#endif
