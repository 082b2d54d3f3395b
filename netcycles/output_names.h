// Whether two paths name one output file, before either need exist.
#ifndef NETCYCLES_OUTPUT_NAMES_H
#define NETCYCLES_OUTPUT_NAMES_H

#include <string>

// True when `a` and `b` are one file now, or would be once created: the
// same name in the same directory, however the directory is spelt.
bool same_output_file(const std::string& a, const std::string& b);

#endif
