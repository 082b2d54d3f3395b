// The point table and the sets that describe the network as read. Each
// program defines these globals with its own MAX_POINTS.
#ifndef NETWORK_POINTS_H
#define NETWORK_POINTS_H

#include "setlib/setmanager.h"

struct point {
  setlib::setid name;  // holds only the point itself
  setlib::setid NBHD;  // the point's neighbours
};

extern const int MAX_POINTS;
extern point POINT[];
extern setlib::setid ALL_POINTS;
extern setlib::colid SINGLETONS;

#endif
