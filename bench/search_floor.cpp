// The floor for output-bound netcycles runs: the same search scheme and the
// same lines with the same flushes, on plain arrays instead of the set
// library. Its outputs are byte for byte those of netcycles, so a run of
// both on one input shows what the set library and the program's own
// bookkeeping cost on top of the writes.
//
// Usage: search_floor [-v] [-n] < network.txt   (in a directory with PARAMETERS)
// -v reports the number of write calls per stream on standard error; -n
// does everything but the write calls, to show what they cost.
//
// Frozen. This is a third implementation of the search, kept only as the
// floor that bench/peers.py measures output-bound runs against; its figures
// are in README.md beside this file. It follows neither the fast nor the
// literal search as they change: nothing is built on it, no change of the
// programs is ported into it, and it goes once that comparison is no longer
// wanted. Where its outputs part from netcycles', peers.py says so.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "floor_output.h"

namespace {

const int MAX_POINTS = 8192;
const int MAX_LENGTH = 1000;
const int MAX_NAME = 79;

floor_output out(1);
floor_output trace("TRACE");
floor_output lengths("CYCLE_LENGTHS");

std::vector<std::string> names;
std::vector<std::vector<int>> neighbours;  // ascending, no repeats

// Standard input as whitespace-separated tokens.
class tokens {
 public:
  bool next(std::string& token) {
    int c = get();
    while (c >= 0 && blank(c)) c = get();
    if (c < 0) return false;
    token.clear();
    while (c >= 0 && !blank(c)) {
      if (token.size() == static_cast<std::size_t>(MAX_NAME)) {
        std::fprintf(stderr, "search_floor: a name is longer than %d bytes\n", MAX_NAME);
        std::exit(2);
      }
      token.push_back(static_cast<char>(c));
      c = get();
    }
    return true;
  }

 private:
  static bool blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }
  int get() {
    if (pos == end) {
      ssize_t got;
      do got = ::read(0, storage, sizeof storage);
      while (got < 0 && errno == EINTR);
      if (got <= 0) return -1;
      pos = 0;
      end = static_cast<std::size_t>(got);
    }
    return static_cast<unsigned char>(storage[pos++]);
  }
  char storage[1 << 16];
  std::size_t pos = 0;
  std::size_t end = 0;
};

void read_network() {
  std::unordered_map<std::string, int> index;
  tokens in;
  std::string a;
  std::string b;
  auto point = [&](const std::string& name) {
    auto found = index.find(name);
    if (found != index.end()) return found->second;
    const int i = static_cast<int>(names.size());
    if (i + 1 > MAX_POINTS) {
      std::fprintf(stderr, "search_floor: more than %d points\n", MAX_POINTS);
      std::exit(2);
    }
    index.emplace(name, i);
    names.push_back(name);
    neighbours.emplace_back();
    return i;
  };
  while (in.next(a)) {
    if (!in.next(b) || a[0] == '#') break;
    const int ia = point(a);
    const int ib = point(b);
    if (ia == ib) continue;
    neighbours[ia].push_back(ib);
    neighbours[ib].push_back(ia);
  }
  for (auto& list : neighbours) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
}

int N = 0, v_a = 0, v_b = 0, l_bound = 0, l_linker = 0;
float l_a = 0, l_b = 0;

template <class V>
bool entry(std::istream& in, V& value) {
  std::string label;
  char separator;
  return static_cast<bool>(in >> label >> separator >> value);
}

void read_parameters() {
  std::ifstream in("PARAMETERS");
  (void)(entry(in, N) && entry(in, v_a) && entry(in, v_b) && entry(in, l_a) && entry(in, l_b) &&
         entry(in, l_bound) && entry(in, l_linker));
  const char* const screen[] = {
      "\t  N = ", "\tv_a = ", "\tv_b = ", "\tl_a = ", "\tl_b = ", "\tl_bound = ", "\tl_linker = "};
  const char* const log[] = {
      "N = ", "v_a = ", "v_b = ", "l_a = ", "l_b = ", "l_bound = ", "l_linker = "};
  for (int pass = 0; pass < 2; ++pass) {
    floor_output& o = pass == 0 ? out : trace;
    const char* const* label = pass == 0 ? screen : log;
    o.put("Parameters to calculate physical length are:");
    o.endl();
    const int ints[] = {N, v_a, v_b};
    for (int k = 0; k < 3; ++k) {
      o.put(label[k]);
      o.put_int(ints[k]);
      o.endl();
    }
    o.put(label[3]);
    o.put_float(l_a);
    o.endl();
    o.put(label[4]);
    o.put_float(l_b);
    o.endl();
    o.put(label[5]);
    o.put_int(l_bound);
    o.endl();
    o.put(label[6]);
    o.put_int(l_linker);
    o.endl();
    o.endl();
  }
}

// Names in braces, ", " between them, a flushed line break and a tab
// before the 12th, 24th, ... name.
template <class Indices>
void put_names(floor_output& o, const Indices& points, int count) {
  o.put('{');
  for (int i = 0; i < count; ++i) {
    if ((i + 1) % 12 == 0) {
      o.endl();
      o.put('\t');
    }
    const std::string& name = names[points[i]];
    o.put(name.data(), name.size());
    if (i + 1 < count) o.put(", ", 2);
  }
  o.put('}');
}

void initial_report() {
  const int n = static_cast<int>(names.size());
  std::vector<int> all(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) all[i] = i;
  out.put("node element names: ");
  put_names(out, all, n);
  out.endl();
  out.put_int(n);
  out.put(" points\n");
  out.put("Initial Neighborhood Structure:\n");
  for (int p = 0; p < n; ++p) {
    const std::string& name = names[p];
    out.put('{');
    out.put(name.data(), name.size());
    out.put("} -> ");
    const auto& list = neighbours[p];
    put_names(out, list, static_cast<int>(list.size()));
    out.endl();
  }
}

// A kept cycle: its set slot and its points in ascending index.
struct member {
  int slot;
  std::size_t first;  // into member_points
  int size;
  bool live;
  bool chord;
  std::uint64_t hash;
};

std::vector<member> members;
std::vector<int> member_points;
std::vector<std::vector<int>> kept_by_start;

// Set slots as the set manager hands them out: the slot freed last first,
// otherwise the next fresh one.
std::vector<int> free_slots;
int fresh_slot = 0;
int take_slot() {
  if (free_slots.empty()) return fresh_slot++;
  const int slot = free_slots.back();
  free_slots.pop_back();
  return slot;
}

std::uint64_t mix(int point) {
  std::uint64_t x = static_cast<std::uint64_t>(point) + 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The members of the current start point, indexed three ways. A member
// that contains an offered cycle strictly, or lies strictly inside one, has
// a chord (the points of a chordless cycle hold no other cycle), so:
// equal sets by hash; members containing the cycle among the chorded ones;
// members inside a chorded cycle by one point of each member. Every cycle
// offered from start s holds exactly two neighbours of s, its second and
// last points (any other path point linked to s would have closed the path
// there), so a member inside it has the same two: the lists are per pair.
std::unordered_map<std::uint64_t, std::vector<int>> by_hash;
std::vector<int> chorded;
int live_members = 0;
struct listed {
  // A bit per point, modulo 64: a member lies inside c only if its bits
  // are among c's. Kept in the list, so that a scan reads the list alone.
  std::uint64_t signature;
  int id;
};
std::unordered_map<std::uint64_t, std::vector<listed>> by_point;

std::uint64_t point_key(int a, int b, int p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) * 8193 +
          static_cast<std::uint64_t>(std::max(a, b))) *
             8194 +
         static_cast<std::uint64_t>(p + 1);
}

void new_start() {
  live_members = 0;
  by_hash.clear();
  chorded.clear();
  by_point.clear();
}

const int* points_of(const member& m) { return member_points.data() + m.first; }

// How many of m's points are on the path.
int shared(const member& m, const std::vector<char>& on_path) {
  const int* p = points_of(m);
  int count = 0;
  for (int k = 0; k < m.size; ++k) count += on_path[p[k]];
  return count;
}

bool all_on_path(const member& m, const std::vector<char>& on_path) {
  const int* p = points_of(m);
  for (int k = 0; k < m.size; ++k)
    if (!on_path[p[k]]) return false;
  return true;
}

void erase_id(std::vector<int>& list, int id) {
  auto it = std::find(list.begin(), list.end(), id);
  if (it != list.end()) list.erase(it);
}

// Induced paths from a to b among the cycle's points other than s, for
// holds_member: each closed through s is a chordless cycle inside c.
std::vector<int> path_links;  // per point, its links to route points
std::vector<char> on_route;

void touch(int v, int delta) {
  on_route[v] = delta > 0;
  for (int w : neighbours[v]) path_links[w] += delta;
}

bool closes_member(const std::vector<int>& route, int s, int b) {
  std::uint64_t hash = mix(s) + mix(b);
  for (int v : route) hash += mix(v);
  const auto same = by_hash.find(hash);
  if (same == by_hash.end()) return false;
  const int size = static_cast<int>(route.size()) + 2;
  for (int id : same->second) {
    const member& m = members[id];
    if (m.size != size) continue;
    const int* p = points_of(m);
    bool equal = true;
    for (int k = 0; k < size && equal; ++k) equal = p[k] == s || p[k] == b || on_route[p[k]];
    if (equal) return true;
  }
  return false;
}

// 1 when a chordless member lies inside, 0 when none does, -1 when the
// paths are too many to list within `budget` steps.
int chordless_member_inside(const int* path, int size, std::vector<char>& on_path, int budget) {
  const int s = path[0];
  const int a = path[1];
  const int b = path[size - 1];
  static std::vector<int> route;
  static std::vector<const int*> next;
  on_path[s] = 0;
  route.assign(1, a);
  next.assign(1, neighbours[a].data());
  touch(a, +1);
  int result = 0;
  int steps = 0;
  while (!route.empty() && result == 0) {
    const int last = route.back();
    const std::vector<int>& around = neighbours[last];
    if (next.back() == around.data() + around.size()) {
      touch(last, -1);
      route.pop_back();
      next.pop_back();
      continue;
    }
    const int u = *next.back()++;
    // u may join when it is on the cycle, off the route, and linked to no
    // route point but the last.
    if (!on_path[u] || path_links[u] != 1 || on_route[u]) continue;
    if (++steps > budget) {
      result = -1;
      break;
    }
    if (u == b) {
      if (closes_member(route, s, b)) result = 1;
      continue;
    }
    route.push_back(u);
    next.push_back(neighbours[u].data());
    touch(u, +1);
  }
  while (!route.empty()) {
    touch(route.back(), -1);
    route.pop_back();
  }
  on_path[s] = 1;
  return result;
}

// Whether a member lies strictly inside the chorded cycle c.
bool holds_member(const int* path, int size, std::uint64_t signature, std::vector<char>& on_path) {
  for (int id : chorded) {
    const member& m = members[id];
    if (m.size < size && all_on_path(m, on_path)) return true;
  }
  const int found = chordless_member_inside(path, size, on_path, std::max(4096, 2 * live_members));
  if (found >= 0) return found == 1;
  // Too many paths: every member of the pair whose listed point is on c.
  const int a = path[1];
  const int b = path[size - 1];
  for (int k = 1; k < size; ++k) {
    // The point -1 lists the triangles, which have no point of their own.
    const int p = k == size - 1 ? -1 : path[k];
    const auto list = by_point.find(point_key(a, b, p));
    if (list == by_point.end()) continue;
    for (const listed& entry : list->second) {
      if ((entry.signature & ~signature) != 0) continue;
      const member& m = members[entry.id];
      if (m.live && m.size < size && all_on_path(m, on_path)) return true;
    }
  }
  return false;
}

// Offers the cycle path[0..size) (the start first, every point marked in
// on_path), with the outcome of comparing its set with every member in
// ascending slot. A dropped cycle takes no slot: creating a set and
// destroying it at once leaves the hand-out order as it was.
void offer(const int* path, int size, std::vector<char>& on_path) {
  std::uint64_t hash = 0;
  std::uint64_t signature = 0;
  for (int k = 0; k < size; ++k) {
    hash += mix(path[k]);
    signature |= std::uint64_t{1} << (path[k] & 63);
  }
  int links = 0;
  if (size > 3)
    for (int k = 0; k < size; ++k)
      for (int q : neighbours[path[k]]) links += on_path[q];
  const bool chord = links > 2 * size;

  static std::vector<int> containing;
  containing.clear();
  auto same = by_hash.find(hash);
  if (same != by_hash.end())
    for (int id : same->second) {
      const member& m = members[id];
      if (m.size == size && shared(m, on_path) == size) containing.push_back(id);
    }
  for (int id : chorded) {
    const member& m = members[id];
    if (m.size > size && shared(m, on_path) == size) containing.push_back(id);
  }
  const int a = path[1];
  const int b = path[size - 1];
  if (containing.empty() && chord && holds_member(path, size, signature, on_path)) return;

  const int id = static_cast<int>(members.size());
  members.push_back(member{take_slot(), member_points.size(), size, true, chord, hash});
  member_points.insert(member_points.end(), path, path + size);
  std::sort(member_points.end() - size, member_points.end());
  std::sort(containing.begin(), containing.end(),
            [](int x, int y) { return members[x].slot < members[y].slot; });
  ++live_members;
  for (int old : containing) {
    member& m = members[old];
    m.live = false;
    --live_members;
    free_slots.push_back(m.slot);
    erase_id(by_hash[m.hash], old);
    if (m.chord) erase_id(chorded, old);
  }
  by_hash[hash].push_back(id);
  if (chord) chorded.push_back(id);
  // Listed under the point of its own (not s, a or b) with the shortest list.
  std::vector<listed>* shortest = nullptr;
  if (size == 3) shortest = &by_point[point_key(a, b, -1)];
  for (int k = 2; k < size - 1; ++k) {
    std::vector<listed>& list = by_point[point_key(a, b, path[k])];
    if (shortest == nullptr || list.size() < shortest->size()) shortest = &list;
  }
  shortest->push_back(listed{signature, id});
  kept_by_start.back().push_back(id);
}

void limit_lines(const int* seq, int count) {
  static std::vector<int> points;
  points.assign(seq, seq + count);
  std::sort(points.begin(), points.end());
  trace.put("Exceeded MAX_LENGTH  = ");
  trace.put_int(MAX_LENGTH);
  trace.endl();
  trace.put("cycle_prefix = ");
  put_names(trace, points, count);
  trace.endl();
}

void search() {
  const int n = static_cast<int>(names.size());
  std::vector<char> processed(static_cast<std::size_t>(n), 0);
  std::vector<char> on_path(static_cast<std::size_t>(n), 0);
  path_links.assign(static_cast<std::size_t>(n), 0);
  on_route.assign(static_cast<std::size_t>(n), 0);
  static int seq[MAX_LENGTH + 2];  // position 1 is the start point
  static const int* scan[MAX_LENGTH + 2];
  static const int* scan_end[MAX_LENGTH + 2];
  // PROCESSED_NODES, ALL_POINTS and two sets per point come first.
  fresh_slot = 2 + 2 * n;
  for (int s = 0; s < n; ++s) {
    new_start();
    kept_by_start.emplace_back();
    take_slot();  // the path set, never destroyed
    const std::string& name = names[s];
    for (floor_output* o : {&trace, &out}) {
      o->put("BEGIN cycle from {");
      o->put(name.data(), name.size());
      o->put('}');
      o->endl();
    }
    seq[1] = s;
    on_path[s] = 1;
    for (int u : neighbours[s]) {
      seq[2] = u;
      on_path[u] = 1;
      int depth = 2;
      scan[2] = neighbours[u].data();
      scan_end[2] = scan[2] + neighbours[u].size();
      while (depth >= 2) {
        bool ends = scan[depth] == scan_end[depth];
        if (!ends) {
          const int w = *scan[depth]++;
          if (processed[w]) continue;
          if (w == s) {
            if (depth <= 2) continue;
            if (!processed[seq[2]]) offer(seq + 1, depth, on_path);
            ends = true;
          } else if (w == seq[depth - 1]) {
            continue;
          } else if (on_path[w]) {
            ends = true;
          } else {
            seq[depth + 1] = w;
            if (depth + 1 > MAX_LENGTH) {
              limit_lines(seq + 1, depth + 1);
              continue;
            }
            on_path[w] = 1;
            ++depth;
            scan[depth] = neighbours[w].data();
            scan_end[depth] = scan[depth] + neighbours[w].size();
            continue;
          }
        }
        on_path[seq[depth]] = 0;
        --depth;
      }
    }
    on_path[s] = 0;
    processed[s] = 1;
  }
}

int name_number(const std::string& name) {
  int value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
  }
  return value;
}

void census(int* length, int& largest) {
  const __int128 bound_a = static_cast<__int128>(N) * v_a;
  const __int128 bound_b = (static_cast<__int128>(v_a) + v_b) * N;
  for (std::vector<int>& kept : kept_by_start) {
    std::vector<int> live;
    for (int id : kept)
      if (members[id].live) live.push_back(id);
    std::sort(live.begin(), live.end(),
              [](int x, int y) { return members[x].slot < members[y].slot; });
    for (int id : live) {
      const member& m = members[id];
      const int k = m.size;
      largest = std::max(largest, k);
      ++length[k];
      trace.put_int(k);
      trace.put(" links, ");
      int n_a = 0, n_b = 0, n_bound = 0;
      for (int j = 0; j < k; ++j) {
        const int number = name_number(names[member_points[m.first + static_cast<std::size_t>(j)]]);
        trace.put_int(number);
        trace.put(' ');
        if (number <= bound_a)
          ++n_a;
        else if (number <= bound_b)
          ++n_b;
        else
          ++n_bound;
      }
      trace.endl();
      trace.put("n_a = ");
      trace.put_int(n_a);
      trace.put(", n_b = ");
      trace.put_int(n_b);
      trace.put(", n_bound = ");
      trace.put_int(n_bound);
      trace.endl();
      trace.put("physical length = ");
      float t = static_cast<float>(static_cast<std::int64_t>(l_linker) * k);
      t = t + static_cast<float>(n_a) * l_a;
      t = t + static_cast<float>(n_b) * l_b;
      const float physical = static_cast<float>(static_cast<std::int64_t>(l_bound) * n_bound) + t;
      lengths.put_float(physical);
      lengths.endl();
      trace.put_float(physical);
      trace.endl();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool verbose = false;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "-v") == 0) verbose = true;
    if (std::strcmp(argv[k], "-n") == 0) floor_output::dry_run = true;
  }
  read_network();
  read_parameters();
  initial_report();
  static int length[MAX_LENGTH + 1];
  int largest = 0;
  search();
  census(length, largest);
  out.put("\nCycle length distribution;\n");
  for (int k = 1; k <= largest; ++k) {
    out.put("length[");
    out.put_int(k);
    out.put("] = ");
    out.put_int(length[k]);
    out.endl();
  }
  trace.flush();
  lengths.flush();
  out.flush();
  if (verbose)
    std::fprintf(stderr, "writes: stdout %lld TRACE %lld CYCLE_LENGTHS %lld\n", out.writes(),
                 trace.writes(), lengths.writes());
  return 0;
}
