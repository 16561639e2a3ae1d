#include "game/levels/LevelGenerator.h"

#include <gtest/gtest.h>

#include <map>

using namespace Korvane::Levels;

TEST(LevelGeneratorTest, SameSeedSameLevelsOtherSeedOtherLevels) {
  LevelGenerator a(7), b(7), c(8);
  for (int n : {1, 6, 42, 500}) {
    auto la = a.Generate(n), lb = b.Generate(n), lc = c.Generate(n);
    EXPECT_EQ(la.blocks, lb.blocks) << n;
    EXPECT_EQ(la.steps, lb.steps) << n;
    EXPECT_EQ(la.puzzleId, lb.puzzleId) << n;
    EXPECT_NE(la.puzzleId, lc.puzzleId) << n;
  }
  EXPECT_NE(a.Generate(500).blocks, c.Generate(500).blocks);
}

TEST(LevelGeneratorTest, LevelsAreSolvableInTheirShortestStepsAndFitTheLayout) {
  LevelGenerator gen(2026);
  for (int n : {1, 2, 3, 5, 10, 16, 41, 81, 151, 301, 700, 1000}) {
    auto level = gen.Generate(n);
    auto board = SolverBoard::FromBlocks(level.blocks, level.capacity);
    ASSERT_FALSE(level.steps.empty()) << n;
    EXPECT_TRUE(Replay(board, level.steps)) << n;
    // The stored steps are a shortest solution.
    auto again = Solve(board);
    EXPECT_EQ(again.steps.size(), level.steps.size()) << n;
    EXPECT_LE(static_cast<int>(level.blocks.size()), LevelGenerator::kMaxStartTubes) << n;
    EXPECT_EQ(level.hidden, n % 5 == 0) << n;
    for (const auto& tube : level.blocks) {
      // No tube starts as a single kind already.
      std::map<int, int> kinds;
      for (int b : tube)
        if (b) ++kinds[b];
      EXPECT_NE(kinds.size() == 1 && kinds.begin()->second == level.capacity, true) << n;
    }
  }
}

TEST(LevelGeneratorTest, TheCurveRisesAndStartsGently) {
  LevelGenerator gen(1);
  EXPECT_EQ(gen.PlanFor(1).kinds, 2);
  int lastKinds = 0, lastTier = -1;
  for (int n = 1; n <= 1000; n += 7) {
    auto p = gen.PlanFor(n);
    EXPECT_GE(p.kinds, lastKinds) << n;
    EXPECT_GE(p.tier, lastTier) << n;
    EXPECT_LE(p.minSteps, p.maxSteps) << n;
    EXPECT_LE(p.kinds + p.emptyTubes, LevelGenerator::kMaxStartTubes) << n;
    lastKinds = p.kinds;
    lastTier = p.tier;
  }
}
