// A program started with descriptor 0, 1 or 2 closed would get one of its
// own files there at the next open, and then write its report into TRACE.
#ifndef NETWORK_STANDARD_DESCRIPTORS_H
#define NETWORK_STANDARD_DESCRIPTORS_H

// Puts /dev/null on each of the three standard descriptors that is closed,
// open for the other direction.
// Call first, before anything is opened.
void open_closed_standard_descriptors();

#endif
