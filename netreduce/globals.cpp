// The point table and network sets of netreduce.
#include "netreduce/subsumption.h"
#include "network/points.h"

namespace {
constexpr int kMaxPoints = NET_MAX_POINTS;
}

extern const int MAX_POINTS = kMaxPoints;
point POINT[kMaxPoints + 1];
subsumption S_SET[kMaxPoints + 1];
setlib::setid ALL_POINTS;
setlib::colid SINGLETONS;

int PASSES_COMPLETED = 0;
