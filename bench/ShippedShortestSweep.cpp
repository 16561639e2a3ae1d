// The whole shipped set against the plain breadth-first search of the tests: for every level
// whose plain search finishes within the state bound (the argument, in millions), its recorded
// steps and the solver's answer must be as short as the plain search's. Too slow for the test
// suite; run it on its own after changing the solver or the levels:
//   build/korvane_bench --benchmark_filter=ShippedShortestSweep
// Each level that disagrees, and each the plain search gives up on, is named on standard error.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "game/levels/LevelSolver.h"
#include "game/levels/PlainSearch.h"

using namespace Korvane::Levels;

namespace {

void BM_ShippedShortestSweep(benchmark::State& state) {
  const size_t bound = static_cast<size_t>(state.range(0)) * 1'000'000;
  size_t levels = 0, finished = 0, recordedDiffers = 0, solverDiffers = 0, mostStates = 0;
  double slowest = 0;
  for (auto _ : state) {
    for (int n = 1;; ++n) {
      std::ifstream in(std::filesystem::path(KORVANE_SOURCE_DIR) / "resources/Data/SO" /
                       ("Level" + std::to_string(n) + ".json"));
      if (!in) break;
      auto j = nlohmann::json::parse(in, nullptr, false);
      if (j.is_discarded()) break;
      ++levels;
      auto tubes = j["tubes"].get<std::vector<std::vector<int>>>();
      const auto t0 = std::chrono::steady_clock::now();
      auto plain = LevelsTest::PlainShortest(tubes, 4, bound);
      if (plain.outcome != LevelsTest::PlainAnswer::Outcome::Shortest) {
        std::cerr << "Level" << n << ": the plain search gave up past " << bound << " boards\n";
        continue;
      }
      slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      mostStates = std::max(mostStates, plain.states);
      ++finished;
      const size_t recorded = j["steps"].size();
      const size_t solved = Solve(SolverBoard::FromBlocks(tubes, 4)).steps.size();
      if (recorded != static_cast<size_t>(plain.length)) {
        ++recordedDiffers;
        std::cerr << "Level" << n << ": recorded " << recorded << " moves, the plain search " << plain.length << '\n';
      }
      if (solved != static_cast<size_t>(plain.length)) {
        ++solverDiffers;
        std::cerr << "Level" << n << ": the solver answers " << solved << " moves, the plain search " << plain.length
                  << '\n';
      }
    }
  }
  state.counters["levels"] = static_cast<double>(levels);
  state.counters["finished"] = static_cast<double>(finished);
  state.counters["recorded_differs"] = static_cast<double>(recordedDiffers);
  state.counters["solver_differs"] = static_cast<double>(solverDiffers);
  state.counters["most_states"] = static_cast<double>(mostStates);
  state.counters["slowest_s"] = slowest;
}
BENCHMARK(BM_ShippedShortestSweep)->Arg(4)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
