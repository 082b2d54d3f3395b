// Compiled on its own by a test: the set manager header must bring in all it
// needs and build cleanly with warnings as errors.
#include "setlib/setmanager.h"

template class setlib::setmanager<int>;
template class setlib::dynamicarray<setlib::set>;
template class setlib::dynamicarray<setlib::col>;
