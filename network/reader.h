// Reads the network text format into the set manager: pairs of names, one
// pair per edge, ended by a pair whose first token begins with "#".
//
// The two programs read alike; `Variant` adds what only one of them does:
//   static void log_edge(const std::string& a, const std::string& b);
//   static void new_point(int index, const std::string& name, setmanager<T>&);
//   static void end_of_network(int points, setmanager<T>&);
#ifndef NETWORK_READER_H
#define NETWORK_READER_H

#include <cstdlib>
#include <iostream>
#include <istream>
#include <string>

#include "network/points.h"
#include "network/streams.h"
#include "network/token_reader.h"

// Points met so far, for messages about a run cut short.
extern int POINTS_READ;
// Set when the network comes from a terminal: a first name that begins
// with "#" then ends it without waiting for its partner.
extern bool NETWORK_FROM_TERMINAL;

namespace network_detail {

// The limit's line on standard error, which the terminal shows even when
// standard output goes to a file.
void report_point_limit();

template <class Variant, class T>
int add_point(const std::string& name, int& n, setlib::setmanager<T>& manager) {
  ++n;
  POINTS_READ = n;
  if (n > MAX_POINTS) {
    // The run cannot do its job, so it must not end with status 0.
    trace << "Tried to read more than MAX_POINTS\n";
    std::cout << "Tried to read more than MAX_POINTS\n";
    report_point_limit();
    std::exit(1);
  }
  const int i = manager.add_to_universe(name);
  // By index, the index being known: adding by name gives the same sets
  // (a property of the set library, tested there).
  manager.add_index_to_set(i, ALL_POINTS);
  POINT[i].name = manager.create_set();
  POINT[i].NBHD = manager.create_set();
  manager.add_index_to_set(i, POINT[i].name);
  manager.add_to_col(POINT[i].name, SINGLETONS);
  Variant::new_point(i, name, manager);
  return i;
}

void warn_lone_token(const std::string& token, long long pair);

}  // namespace network_detail

// The variant of netcycles: reads and logs nothing beyond the network.
struct silent_reader {
  static void log_edge(const std::string&, const std::string&) {}
  template <class T>
  static void new_point(int, const std::string&, setlib::setmanager<T>&) {}
  template <class T>
  static void end_of_network(int, setlib::setmanager<T>&) {}
};

template <class Variant, class T>
int get_network(std::istream& in, setlib::setmanager<T>& manager) {
  ALL_POINTS = manager.create_set();
  SINGLETONS = manager.create_col();
  int n = 0;
  token_reader reader(in);
  std::string a;
  std::string b;
  // The end of the input ends the network as the terminating pair would.
  while (reader.next(a)) {
    // Typed at a terminal, the end mark is the last thing the user types.
    if (a[0] == '#' && NETWORK_FROM_TERMINAL) break;
    if (!reader.next(b)) {
      if (a[0] != '#') network_detail::warn_lone_token(a, (reader.tokens_read() + 1) / 2);
      break;
    }
    if (a[0] == '#') break;
    Variant::log_edge(a, b);
    int ia = manager.index_in_universe(a);
    if (ia == -1) ia = network_detail::add_point<Variant>(a, n, manager);
    int ib = manager.index_in_universe(b);
    if (ib == -1) ib = network_detail::add_point<Variant>(b, n, manager);
    if (ia == ib) continue;
    if (manager.is_index_in_set(ia, POINT[ib].NBHD) || manager.is_index_in_set(ib, POINT[ia].NBHD))
      continue;
    manager.add_index_to_set(ia, POINT[ib].NBHD);
    manager.add_index_to_set(ib, POINT[ia].NBHD);
  }
  Variant::end_of_network(n, manager);
  return n;
}

#endif
