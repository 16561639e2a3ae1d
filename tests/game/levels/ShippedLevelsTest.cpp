// The shipped set as a player meets it: every recorded solution is a shortest one, the boards
// vary all the way through, and the solutions grow longer hundred by hundred.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/levels/LevelGenerator.h"
#include "game/levels/LevelSolver.h"
#include "tools/levels/LayoutCheck.h"

using namespace Korvane::Levels;
namespace fs = std::filesystem;

namespace {

// One level file as read: its name for failure messages, its starting board, and its recorded
// moves as pairs of source and target tube.
struct ShippedLevel {
  std::string name;
  SolverBoard board;
  std::vector<Step> steps;
};

std::vector<ShippedLevel> LoadShippedSet() {
  std::vector<ShippedLevel> levels;
  // Levels are numbered from 1 without gaps, and reading ends at the first file that does not open
  // or parse. A gap therefore shortens the list, which the tests notice by asking for exactly 1000
  // levels.
  for (int n = 1;; ++n) {
    std::string name = "Level" + std::to_string(n);
    std::ifstream in(fs::path(KORVANE_SOURCE_DIR) / "resources/Data/SO" / (name + ".json"));
    if (!in) break;
    // With exceptions turned off, broken JSON comes back as a discarded value, tested on the next
    // line.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) break;
    ShippedLevel level{name, SolverBoard::FromBlocks(j["tubes"].get<std::vector<std::vector<int>>>(), 4), {}};
    for (const auto& s : j["steps"]) level.steps.emplace_back(s[0].get<int>(), s[1].get<int>());
    levels.push_back(std::move(level));
  }
  return levels;
}

class ShippedLevelsTest : public ::testing::Test {
 protected:
  // The files are read once for the whole suite, before its first test. The tests share the list
  // and must only read it.
  static void SetUpTestSuite() { levels_ = new std::vector<ShippedLevel>(LoadShippedSet()); }
  static void TearDownTestSuite() {
    delete levels_;
    levels_ = nullptr;
  }
  static std::vector<ShippedLevel>* levels_;
};
std::vector<ShippedLevel>* ShippedLevelsTest::levels_ = nullptr;

}  // namespace

TEST_F(ShippedLevelsTest, EveryRecordedSolutionIsAShortestOne) {
  ASSERT_EQ(levels_->size(), 1000u);
  for (const auto& level : *levels_) {
    // Replay also refuses steps after the win, so a recorded solution has to end exactly on it.
    ASSERT_TRUE(Replay(level.board, level.steps)) << level.name;
    auto best = Solve(level.board);
    ASSERT_EQ(best.status, SolveResult::Status::Solved) << level.name;
    // Only lengths are compared, because a board can have several shortest solutions.
    EXPECT_EQ(best.steps.size(), level.steps.size()) << level.name;
  }
}

TEST_F(ShippedLevelsTest, BoardsVaryInEveryHundredAndSolutionsGrowLonger) {
  // This must stop the test on a wrong count, since the loop below indexes a full hundred levels
  // from each start.
  ASSERT_EQ(levels_->size(), 1000u);
  std::map<int, bool> fits;  // the game's own layout, asked once per number of tubes
  double lastMean = 0;
  for (size_t from = 0; from < levels_->size(); from += 100) {
    std::set<BoardShape> layouts;
    std::set<int> tubes, kinds, empties;
    int partlyFilled = 0;
    double sum = 0;
    for (size_t i = from; i < from + 100; ++i) {
      const ShippedLevel& level = (*levels_)[i];
      BoardShape s = ShapeOf(level.board);
      if (!fits.count(s.tubes)) fits[s.tubes] = Korvane::Tools::FitsWithAddedTubes(s.tubes);
      EXPECT_TRUE(fits[s.tubes]) << level.name;
      layouts.insert(s);
      tubes.insert(s.tubes);
      kinds.insert(s.kinds);
      empties.insert(s.emptyTubes);
      // Adds 1 for a board with at least one partly filled tube, however many it has, so the
      // limits of 30 and 80 below are counts of boards.
      partlyFilled += s.partlyFilled > 0;
      sum += static_cast<double>(level.steps.size());
    }
    const std::string where = "levels " + std::to_string(from + 1) + " to " + std::to_string(from + 100);
    EXPECT_GE(layouts.size(), 15u) << where;
    EXPECT_GE(tubes.size(), 3u) << where;
    EXPECT_GE(kinds.size(), 3u) << where;
    EXPECT_GE(empties.size(), 3u) << where;
    EXPECT_GE(partlyFilled, 30) << where;
    EXPECT_LE(partlyFilled, 80) << where;  // boards of full tubes stay common too
    double mean = sum / 100;
    // Each hundred must have a strictly higher mean than the one before; the first is only
    // compared with 0.
    EXPECT_GT(mean, lastMean) << where;
    lastMean = mean;
  }
}
