#include "network/reader.h"

namespace network_detail {

void warn_lone_token(const std::string& token, long long pair) {
  std::cerr << PROGRAM_NAME << ": warning: the last name \"" << printable_token(token, MAX_TOKEN_LENGTH) << "\" (pair " << pair
            << ") has no partner and is ignored\n";
}

}  // namespace network_detail
