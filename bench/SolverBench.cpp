// How long the level solver takes on random deals of the sizes the game ships.

#include <benchmark/benchmark.h>

#include <random>

#include "game/levels/LevelSolver.h"

using namespace Korvane::Levels;

namespace {
// Builds a board from four cubes of each kind, numbered from 1 so that 0 can fill the empty tubes.
// The generator is seeded here, so within one build the same arguments give the same deal.
SolverBoard Deal(int kinds, int empties, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<int> cubes;
  for (int k = 1; k <= kinds; ++k)
    for (int i = 0; i < 4; ++i) cubes.push_back(k);
  std::shuffle(cubes.begin(), cubes.end(), gen);
  std::vector<std::vector<int>> blocks;
  // Each tube takes the next four shuffled cubes: with 3 kinds, the 12 cubes split as 0-3, 4-7 and
  // 8-11.
  for (int t = 0; t < kinds; ++t) blocks.emplace_back(cubes.begin() + t * 4, cubes.begin() + (t + 1) * 4);
  for (int e = 0; e < empties; ++e) blocks.emplace_back(4, 0);
  return SolverBoard::FromBlocks(blocks, 4);
}

// Solves a different deal on each iteration, counting seeds up from 1, so every call of this
// function starts over with the same deals. The means therefore depend on how many iterations ran.
void BM_SolveRandomDeal(benchmark::State& state) {
  int kinds = static_cast<int>(state.range(0));
  unsigned seed = 1;
  size_t expanded = 0, stored = 0, bytes = 0, solved = 0, runs = 0;
  for (auto _ : state) {
    // Dealing is inside the timed loop, so its shuffle counts towards the reported time.
    auto r = Solve(Deal(kinds, 2, seed++));
    expanded += r.statesExpanded;
    stored += r.statesStored;
    bytes += r.bytesUsed;
    solved += r.status == SolveResult::Status::Solved;
    ++runs;
  }
  state.counters["states"] = benchmark::Counter(static_cast<double>(expanded) / static_cast<double>(runs));
  state.counters["stored"] = benchmark::Counter(static_cast<double>(stored) / static_cast<double>(runs));
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(runs));
  // Deals that end without a solution still count in the means above; 3 solved of 4 runs shows 75
  // here.
  state.counters["solved%"] = 100.0 * static_cast<double>(solved) / static_cast<double>(runs);
}
BENCHMARK(BM_SolveRandomDeal)->Arg(3)->Arg(5)->Arg(7)->Arg(9)->Unit(benchmark::kMillisecond);
}  // namespace

// Solving the whole shipped set once per iteration: the total, and the slowest level.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {
// Boards are read and parsed before the timed loop, so the time covers solving alone.
void BM_SolveShippedSet(benchmark::State& state) {
  std::vector<SolverBoard> boards;
  for (int n = 1;; ++n) {
    std::ifstream in(std::filesystem::path(KORVANE_SOURCE_DIR) / "resources/Data/SO" / ("Level" + std::to_string(n) + ".json"));
    // Levels are numbered without gaps from 1: the first file that won't open ends the set, and so
    // does one that won't parse.
    if (!in) break;
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) break;
    boards.push_back(SolverBoard::FromBlocks(j["tubes"].get<std::vector<std::vector<int>>>(), 4));
  }
  double slowest = 0;
  size_t mostBytes = 0;
  for (auto _ : state) {
    for (const auto& b : boards) {
      auto t0 = std::chrono::steady_clock::now();
      auto r = Solve(b);
      benchmark::DoNotOptimize(r);
      // The maximum runs over all iterations, so one slow pass of a level sets it.
      slowest =
          std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      mostBytes = std::max(mostBytes, r.bytesUsed);
    }
  }
  state.counters["levels"] = static_cast<double>(boards.size());
  state.counters["slowest_ms"] = slowest;
  state.counters["most_bytes"] = static_cast<double>(mostBytes);
}
BENCHMARK(BM_SolveShippedSet)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
