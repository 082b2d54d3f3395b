// The seven values of "PARAMETERS" that fix the point classes and lengths.
#ifndef NETCYCLES_PARAMETERS_H
#define NETCYCLES_PARAMETERS_H

#include <fstream>
#include <istream>
#include <string>
#include <vector>

extern int N;
extern int v_a;
extern int v_b;
extern float l_a;
extern float l_b;
extern int l_bound;
extern int l_linker;

extern std::ifstream parameters;

// The file that `parameters` reads, as the warnings name it.
extern std::string PARAMETERS_FILE_NAME;

// Reads the values by position from `parameters`, then echoes them on
// standard output and "TRACE". Values that cannot be read stay 0.
void read_parameters();

// The reading step alone, from any stream. Returns the number of values
// read in full (7 when nothing failed). `warnings` receives one text per
// warning line: first the hints on how an entry should be written, then,
// when the reading stopped early, why.
int read_parameter_values(std::istream& in, std::vector<std::string>& warnings);

#endif
