// A plain model of the network text format: what the reader must make of a
// text, and where it must stop the process instead.
#ifndef FUZZ_NETWORK_MODEL_H
#define FUZZ_NETWORK_MODEL_H

#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "network/points.h"
#include "network/streams.h"
#include "network/token_reader.h"

struct network_model {
  std::vector<std::string> names;  // by element index
  std::vector<std::set<int>> neighbours;
  std::string edge_log;  // the "edge (" lines
  std::string warning;   // for a lone last token
};

struct model_token {
  std::size_t start;
  std::string text;
};

inline std::vector<model_token> tokens_of(const std::string& text) {
  std::vector<model_token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank_byte(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) break;
    const std::size_t start = i;
    while (i < text.size() && !is_blank_byte(static_cast<unsigned char>(text[i]))) ++i;
    tokens.push_back({start, text.substr(start, i - start)});
  }
  return tokens;
}

// Reads `text` as the format says. Returns false, with the offset of the
// token at which the reader must stop the process, when it meets a name too
// long or one name more than MAX_POINTS.
inline bool read_model(const std::string& text, network_model& m, std::size_t& stop) {
  const std::vector<model_token> tokens = tokens_of(text);
  std::unordered_map<std::string, int> index;
  auto point_of = [&](const std::string& name) {
    auto found = index.find(name);
    if (found != index.end()) return found->second;
    const int i = static_cast<int>(m.names.size());
    index.emplace(name, i);
    m.names.push_back(name);
    m.neighbours.emplace_back();
    return i;
  };
  const auto too_long = [](const model_token& t) {
    return t.text.size() > static_cast<std::size_t>(MAX_TOKEN_LENGTH);
  };
  for (std::size_t t = 0; t < tokens.size(); t += 2) {
    const model_token& a = tokens[t];
    if (too_long(a)) {
      stop = a.start;
      return false;
    }
    if (t + 1 == tokens.size()) {
      if (a.text[0] != '#')
        m.warning = std::string(PROGRAM_NAME) + ": warning: the last name \"" +
                    printable_token(a.text, MAX_TOKEN_LENGTH) + "\" (pair " +
                    std::to_string(t / 2 + 1) + ") has no partner and is ignored\n";
      break;
    }
    const model_token& b = tokens[t + 1];
    if (too_long(b)) {
      stop = b.start;
      return false;
    }
    if (a.text[0] == '#') break;
    const std::size_t new_names =
        (index.count(a.text) == 0) + (a.text != b.text && index.count(b.text) == 0);
    if (m.names.size() + new_names > static_cast<std::size_t>(MAX_POINTS)) {
      stop = a.start;
      return false;
    }
    m.edge_log += "edge (" + a.text + ", " + b.text + ")\n";
    const int ia = point_of(a.text);
    const int ib = point_of(b.text);
    if (ia == ib) continue;
    m.neighbours[ia].insert(ib);
    m.neighbours[ib].insert(ia);
  }
  return true;
}

#endif
