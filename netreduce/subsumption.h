// What each point of the reduced network stands for.
#ifndef NETREDUCE_SUBSUMPTION_H
#define NETREDUCE_SUBSUMPTION_H

#include "setlib/setmanager.h"

struct subsumption {
  int size;                // points of the network as read that this point stands for
  setlib::setid subsumed;  // those points, itself included
};

extern subsumption S_SET[];

#endif
