// Set operations of the set manager at a few universe sizes. The lookups
// run twice, on the hash index and on the plain scan, so that one run shows
// both side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "setlib/setmanager.h"

namespace {

using manager_t = setlib::setmanager<std::string>;

// Names as the programs meet them: short numeric strings.
const std::vector<std::string>& names(int n) {
  // The list is shared by all benchmarks and only grows, so it may hold more than n names after a
  // larger size has run; callers must bound their indices by n, not by its length. Entry i is the
  // text of i + 1, so entry 0 is "1".
  static std::vector<std::string> all;
  while (static_cast<int>(all.size()) < n) all.push_back(std::to_string(all.size() + 1));
  return all;
}

// A permutation of 0 to n - 1 that depends only on n and the seed, so the hash and scan runs of
// one benchmark visit the names in the same order.
std::vector<int> shuffled(int n, unsigned seed) {
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[i] = i;
  std::mt19937 rng(seed);
  std::shuffle(order.begin(), order.end(), rng);
  return order;
}

void fill_universe(manager_t& m, int n) {
  const auto& all = names(n);
  for (int i = 0; i < n; ++i) m.add_to_universe(all[i]);
}

// A whole reader's worth of new names: n calls, each looking the name up
// first, as add_to_universe does.
void BM_AddToUniverse(benchmark::State& state, bool hashed) {
  const int n = static_cast<int>(state.range(0));
  // Builds the strings before the timed loop, which would otherwise pay for them in its first
  // pass.
  names(n);
  for (auto _ : state) {
    // A fresh manager on each pass, since a second fill of the same one would only find names
    // already there. Its construction and destruction are timed too.
    manager_t m(0, nullptr);
    // Set before the fill, because here the lookups inside the fill are what is measured.
    m.use_hash_index(hashed);
    fill_universe(m, n);
    benchmark::DoNotOptimize(m.get_universe_size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_IndexInUniverse(benchmark::State& state, bool hashed) {
  const int n = static_cast<int>(state.range(0));
  manager_t m(0, nullptr);
  fill_universe(m, n);
  // Switched only after the untimed fill, so the choice affects just the lookups in the loop.
  m.use_hash_index(hashed);
  const auto order = shuffled(n, 1);
  const auto& all = names(n);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.index_in_universe(all[order[k]]));
    if (++k == order.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// By name, as the reader fills each neighbourhood.
void BM_AddToSet(benchmark::State& state, bool hashed) {
  const int n = static_cast<int>(state.range(0));
  manager_t m(0, nullptr);
  fill_universe(m, n);
  m.use_hash_index(hashed);
  const setlib::setid s = m.create_set();
  const auto order = shuffled(n, 2);
  const auto& all = names(n);
  std::size_t k = 0;
  for (auto _ : state) {
    // The set is never emptied: after the first n iterations each call adds a name that is already
    // in it.
    m.add_to_set(all[order[k]], s);
    if (++k == order.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AddIndexToSet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  manager_t m(0, nullptr);
  fill_universe(m, n);
  const setlib::setid s = m.create_set();
  const auto order = shuffled(n, 3);
  std::size_t k = 0;
  for (auto _ : state) {
    m.add_index_to_set(order[k], s);
    if (++k == order.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// Two sets with every `step`-th element, offset so that they differ.
struct two_sets {
  manager_t m{0, nullptr};
  setlib::setid a{};
  setlib::setid b{};
  // With n = 1024 and step 4, a gets 0, 4, 8, ... (256 elements) and b gets the same plus 1, 9,
  // 17, ... (128 more), so a lies strictly inside b. This needs a step above 1; with 1 the extra
  // elements would already be in both.
  two_sets(int n, int step) {
    fill_universe(m, n);
    a = m.create_set();
    b = m.create_set();
    for (int i = 0; i < n; i += step) m.add_index_to_set(i, a);
    for (int i = 0; i < n; i += step) m.add_index_to_set(i, b);
    for (int i = 1; i < n; i += 2 * step) m.add_index_to_set(i, b);
  }
};

void BM_UnionSets(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  two_sets t(n, 4);
  for (auto _ : state) {
    const setlib::setid u = t.m.union_sets(t.a, t.b);
    benchmark::DoNotOptimize(u);
    // Destroyed on each pass so that results don't pile up; the figure therefore covers the union
    // and its release together.
    t.m.destroy_set(u);
  }
  state.SetItemsProcessed(state.iterations());
}

// a lies inside b, so every word is compared.
void BM_IsSubset(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  two_sets t(n, 4);
  for (auto _ : state) benchmark::DoNotOptimize(t.m.is_subset(t.a, t.b));
  state.SetItemsProcessed(state.iterations());
}

void BM_GetSetIndices(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  two_sets t(n, 8);
  for (auto _ : state) {
    int* indices = nullptr;
    benchmark::DoNotOptimize(t.m.get_set_indices(indices, t.b));
    // The array is the caller's to free, and freeing it is part of the measured cost.
    // BM_ForEachIndex visits an identical set without such an array.
    delete[] indices;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ForEachIndex(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  two_sets t(n, 8);
  for (auto _ : state) {
    long long sum = 0;
    t.m.for_each_index(t.b, [&](int i) { sum += i; });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}

void sizes(benchmark::internal::Benchmark* b) {
  // Each size is four times the one before, so a cost linear in the universe size shows as about
  // four times the time per step.
  for (int n : {1024, 4096, 16384}) b->Arg(n);
}

BENCHMARK_CAPTURE(BM_AddToUniverse, hash, true)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AddToUniverse, scan, false)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_IndexInUniverse, hash, true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_IndexInUniverse, scan, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_AddToSet, hash, true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_AddToSet, scan, false)->Apply(sizes);
BENCHMARK(BM_AddIndexToSet)->Apply(sizes);
BENCHMARK(BM_UnionSets)->Apply(sizes);
BENCHMARK(BM_IsSubset)->Apply(sizes);
BENCHMARK(BM_GetSetIndices)->Apply(sizes);
BENCHMARK(BM_ForEachIndex)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
