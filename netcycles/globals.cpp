// The point table, network sets and search state of netcycles.
#include "netcycles/cycle_search.h"
#include "network/points.h"

namespace {
constexpr int kMaxPoints = NET_MAX_POINTS;
}

extern const int MAX_POINTS = kMaxPoints;
point POINT[kMaxPoints + 1];
setlib::setid ALL_POINTS;
setlib::colid SINGLETONS;

int CYCLE_SEQ[MAX_LENGTH + 2];
int CYCLE_LENGTH = 0;
int PATH_LIMIT = MAX_LENGTH;
bool LIMIT_LINES = true;
long long PATHS_CUT = 0;
int SEARCH_THREADS = 1;
setlib::setid PROCESSED_NODES;
setlib::colid S_SET[kMaxPoints + 1];

search_progress PROGRESS;
