// Lines that must reach a file later than they are made: an unlinked
// temporary file beside it, copied onto its end by the kernel in one go.
// Nothing is left behind however the run ends.
#ifndef NETWORK_SPOOL_FILE_H
#define NETWORK_SPOOL_FILE_H

#include <ostream>
#include <string>

#include "network/output_file.h"

class spool_file : public std::ostream {
 public:
  spool_file();
  // Creates the spool in `directory` ("" for the working directory); on
  // failure says so, naming `for_file`, and ends the run with status 1.
  void create(const std::string& directory, const std::string& for_file);
  // Appends everything spooled so far to `target` and empties the spool.
  // A failure is kept by `target` and by this spool, as a failed write.
  void append_to(output_file& target);
  // Reports a failed write to the spool as flush_and_check does.
  bool check();

 private:
  fd_output_buffer buffer;
  std::string name;  // for messages: "the spool file for TRACE"
};

#endif
