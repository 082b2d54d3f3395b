// The log stream and the program name that the shared code writes with.
#ifndef NETWORK_STREAMS_H
#define NETWORK_STREAMS_H

#include "network/output_file.h"

extern output_file trace;
extern const char* const PROGRAM_NAME;

#endif
