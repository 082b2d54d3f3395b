// The value identifiers that callers hold and the records behind them.
#ifndef SETLIB_RECORDS_H
#define SETLIB_RECORDS_H

#include "setlib/dynamicarray.h"

namespace setlib {

const int INIT_ALLOC_SETS = 16;
const int INIT_ALLOC_COLS = 16;
const int INT_BITS = 32;

struct setid {
  int slot;
  int univ_id;
};

struct colid {
  int slot;
  int univ_id;
};

// Bit words of a set: position w holds members 32w .. 32w+31.
struct set {
  dynamicarray<int> words{1};
  int nwords = 0;
  int cardinality = 0;
};

// Bit words over set slots; a collection keeps no member count.
struct col {
  dynamicarray<int> words{1};
  int nwords = 0;
};

}  // namespace setlib

#endif
