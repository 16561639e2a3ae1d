#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "game/levels/LevelGenerator.h"
#include "tools/levels/LayoutCheck.h"

using namespace Korvane::Levels;

namespace {
// Generators keep their boards to what the game's own layout shows well, as the level tool's.
LevelGenerator Generator(uint32_t seed) { return LevelGenerator(seed, Korvane::Tools::FitsWithAddedTubes); }
}  // namespace

TEST(LevelGeneratorTest, SameSeedSameLevelsOtherSeedOtherLevels) {
  LevelGenerator a = Generator(7), b = Generator(7), c = Generator(8);
  for (int n : {1, 6, 42, 500}) {
    auto la = a.Generate(n), lb = b.Generate(n), lc = c.Generate(n);
    EXPECT_EQ(la.blocks, lb.blocks) << n;
    EXPECT_EQ(la.steps, lb.steps) << n;
    EXPECT_EQ(la.puzzleId, lb.puzzleId) << n;
    EXPECT_NE(la.puzzleId, lc.puzzleId) << n;
  }
  EXPECT_NE(a.Generate(500).blocks, c.Generate(500).blocks);
}

TEST(LevelGeneratorTest, LevelsAreSolvableInTheirShortestStepsAndHaveThePlannedBoard) {
  LevelGenerator gen = Generator(2026);
  for (int n : {1, 2, 3, 5, 6, 10, 16, 41, 81, 151, 301, 512, 700, 863, 1000}) {
    auto level = gen.Generate(n);
    auto board = SolverBoard::FromBlocks(level.blocks, level.capacity);
    ASSERT_FALSE(level.steps.empty()) << n;
    EXPECT_TRUE(Replay(board, level.steps)) << n;
    // The stored steps are a shortest solution.
    auto again = Solve(board);
    EXPECT_EQ(again.steps.size(), level.steps.size()) << n;
    EXPECT_TRUE(gen.Fits(static_cast<int>(level.blocks.size()))) << n;
    EXPECT_EQ(level.hidden, n % 5 == 0) << n;

    LevelPlan plan = gen.PlanFor(n);
    BoardShape shape = ShapeOf(board);
    EXPECT_EQ(shape.tubes, plan.tubes) << n;
    EXPECT_EQ(shape.kinds, plan.kinds) << n;
    EXPECT_EQ(shape.emptyTubes, plan.emptyTubes) << n;
    EXPECT_EQ(shape.partlyFilled > 0, plan.tubes - plan.emptyTubes > plan.kinds) << n;
    for (const auto& tube : level.blocks) {
      // Every tube lists a slot per cell, cubes packed at the bottom, and none starts as a
      // single kind already.
      ASSERT_EQ(static_cast<int>(tube.size()), level.capacity) << n;
      auto first = std::find_if(tube.begin(), tube.end(), [](int b) { return b != 0; });
      EXPECT_TRUE(std::all_of(first, tube.end(), [](int b) { return b != 0; })) << n;
      std::map<int, int> kinds;
      for (int b : tube)
        if (b) ++kinds[b];
      EXPECT_NE(kinds.size() == 1 && kinds.begin()->second == level.capacity, true) << n;
    }
  }
}

TEST(LevelGeneratorTest, TheOpeningLevelsKeepTheirBoards) {
  LevelGenerator gen = Generator(1);
  struct Case {
    int level, tubes, kinds, empty;
  };
  for (Case c : {Case{1, 3, 2, 1}, Case{2, 3, 2, 1}, Case{3, 5, 3, 2}, Case{4, 5, 3, 2}, Case{5, 5, 3, 2}}) {
    LevelPlan p = gen.PlanFor(c.level);
    EXPECT_EQ(p.tubes, c.tubes) << c.level;
    EXPECT_EQ(p.kinds, c.kinds) << c.level;
    EXPECT_EQ(p.emptyTubes, c.empty) << c.level;
  }
  // The hidden fifth level is kept short.
  EXPECT_EQ(gen.PlanFor(5).maxSteps, gen.PlanFor(5).minSteps);
}

TEST(LevelGeneratorTest, TheCurveRisesByTheHundredWhileTheBoardsVary) {
  LevelGenerator gen = Generator(1);
  double lastMean = 0;
  int lastTier = -1;
  for (int hundred = 0; hundred < 10; ++hundred) {
    std::set<std::tuple<int, int, int>> boards;
    std::set<int> kinds;
    double sum = 0;
    for (int n = hundred * 100 + 1; n <= hundred * 100 + 100; ++n) {
      LevelPlan p = gen.PlanFor(n);
      EXPECT_TRUE(gen.Fits(p.tubes)) << n;
      EXPECT_GT(p.tubes, p.kinds) << n;
      EXPECT_LE(p.tubes - p.emptyTubes, p.kinds * 4) << n;  // every filled tube holds a cube
      EXPECT_LE(p.minSteps, p.maxSteps) << n;
      EXPECT_GE(p.tier, lastTier) << n;
      lastTier = p.tier;
      boards.insert({p.tubes, p.kinds, p.emptyTubes});
      kinds.insert(p.kinds);
      sum += (p.minSteps + p.maxSteps) / 2.0;
    }
    double mean = sum / 100;
    EXPECT_GT(mean, lastMean) << "levels " << hundred * 100 + 1 << " on";
    lastMean = mean;
    // Tubes, kinds and empty tubes alone already give many boards in every hundred.
    EXPECT_GE(boards.size(), 10u) << "levels " << hundred * 100 + 1 << " on";
    EXPECT_GE(kinds.size(), 2u) << "levels " << hundred * 100 + 1 << " on";
  }
}

TEST(LevelGeneratorTest, ShapeCountsTubesKindsEmptyAndPartlyFilledTubes) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> blocks;
    BoardShape shape;
  };
  // Shapes read tubes, kinds, empty, partly filled. In "short lists" the seven cubes are cut to a
  // full four, which leaves {1} as the one partly filled tube.
  for (const Case& c :
       {Case{"full and empty", {{1, 2, 1, 2}, {2, 1, 2, 1}, {0, 0, 0, 0}}, {3, 2, 1, 0}},
        Case{"partly filled", {{0, 1, 2, 1}, {0, 0, 2, 1}, {0, 2, 2, 1}}, {3, 2, 0, 3}},
        Case{"short lists", {{1}, {}, {2, 2, 2, 2, 1, 1, 1}}, {3, 2, 1, 1}}, Case{"no tubes", {}, {0, 0, 0, 0}}}) {
    EXPECT_EQ(ShapeOf(SolverBoard::FromBlocks(c.blocks, 4)), c.shape) << c.name;
  }
}

TEST(LevelGeneratorTest, BoardsKeepToWhatTheFitCheckAllows) {
  // A check that lets four tubes through brings tight boards of three kinds (four tubes) back
  // to levels 21 to 40; one that refuses them keeps every such board at five tubes or more,
  // and the generator asks about each number of tubes once.
  int asked = 0;
  auto fourFits = [&](int) {
    ++asked;
    return true;
  };
  LevelGenerator withFour(1, fourFits), withoutFour(1, [](int tubes) { return tubes != 4; });
  int four = 0;
  for (int n = 21; n <= 40; ++n) {
    LevelPlan a = withFour.PlanFor(n), b = withoutFour.PlanFor(n);
    four += a.tubes == 4;
    EXPECT_NE(b.tubes, 4) << n;
    if (a.tubes == 4) {
      EXPECT_EQ(a.kinds, 3) << n;
      GeneratedLevel level = withFour.Generate(n);
      EXPECT_EQ(level.blocks.size(), 4u) << n;
      EXPECT_TRUE(Replay(SolverBoard::FromBlocks(level.blocks, 4), level.steps)) << n;
    }
  }
  EXPECT_GT(four, 0);
  EXPECT_LE(asked, LevelGenerator::kMaxStartTubes);
  // Nothing past the curve's largest board, whatever the check says.
  EXPECT_FALSE(withFour.Fits(LevelGenerator::kMaxStartTubes + 1));
  EXPECT_FALSE(withFour.Fits(0));
}
