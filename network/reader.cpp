/*
 * Holds the state and messages of network reading that do not depend on the template parameters of
 * get_network and add_point.
 */
#include "network/reader.h"

#include <cctype>

int POINTS_READ = 0;
bool NETWORK_FROM_TERMINAL = false;

namespace network_detail {

void warn_lone_token(const std::string& token, long long pair) {
  std::cerr << PROGRAM_NAME << ": warning: the last name \""
            << printable_token(token, MAX_TOKEN_LENGTH) << "\" (pair " << pair
            << ") has no partner and is ignored\n";
}

void report_point_limit() {
  std::cout.flush();
  std::string variable = PROGRAM_NAME;
  // The cast is needed because toupper is undefined for negative char values; netcycles becomes
  // NETCYCLES, giving -DNETCYCLES_MAX_POINTS.
  for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::cerr << PROGRAM_NAME << ": the network has more than " << MAX_POINTS
            << " points, the most that this build reads (configure with -D" << variable
            << "_MAX_POINTS=... for more)\n";
}

}  // namespace network_detail
