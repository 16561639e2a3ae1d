/*
 * Puts small and large boards through the solver and judges the answer three ways: its status, its
 * step count, and a replay of its steps on the starting board. Where a length matters, it comes
 * from a hand count or from the plain breadth-first search, which shares no code with the solver.
 * Boards are written as lists with the top slot first and 0 for an empty slot, while SolverBoard
 * keeps its tubes bottom first, so expected tube contents read in reverse of the input. Random
 * boards come from generators with fixed seeds, and each board depends on the draws made before
 * it.
 */
#include "game/levels/LevelSolver.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "game/levels/PlainSearch.h"

using namespace Korvane::Levels;

namespace {
// The plain breadth-first search's length, -1 when the level cannot be won.
int BreadthFirstLength(const std::vector<std::vector<int>>& blocks, int capacity) {
  auto answer = LevelsTest::PlainShortest(blocks, capacity);
  // A search that gave up also returns -1 below, which callers read as unsolvable, so it is
  // recorded as a failure here. It is an EXPECT because gtest's ASSERT macros cannot be used in a
  // function that returns a value.
  EXPECT_NE(answer.outcome, LevelsTest::PlainAnswer::Outcome::GaveUp);
  return answer.outcome == LevelsTest::PlainAnswer::Outcome::Shortest ? answer.length : -1;
}
// `kinds` kinds of `capacity` cubes each, shuffled into `kinds` full tubes.
std::vector<std::vector<int>> ShuffledTubes(int kinds, int capacity, std::mt19937& gen) {
  std::vector<int> cubes;
  // Kinds count from 1 because 0 stands for an empty slot.
  for (int k = 1; k <= kinds; ++k)
    for (int i = 0; i < capacity; ++i) cubes.push_back(k);
  std::shuffle(cubes.begin(), cubes.end(), gen);
  std::vector<std::vector<int>> blocks;
  // Tube t takes one run of the shuffled list: with capacity 4, tube 1 gets entries 4 to 7.
  for (int t = 0; t < kinds; ++t) blocks.emplace_back(cubes.begin() + t * capacity, cubes.begin() + (t + 1) * capacity);
  return blocks;
}
}  // namespace

TEST(LevelSolverTest, FindsAShortestSolutionThatReplays) {
  // Capacity 2: (bottom 2, top 1), (bottom 1, top 2), empty.
  auto board = SolverBoard::FromBlocks({{1, 2}, {2, 1}, {0, 0}}, 2);
  // Three moves are needed: the 1 on tube 0 goes to the empty tube, the 2 on tube 1 joins the 2
  // left in tube 0, and the two 1s are then brought together.
  auto r = Solve(board);
  ASSERT_EQ(r.status, SolveResult::Status::Solved);
  EXPECT_EQ(r.steps.size(), 3u);
  EXPECT_TRUE(Replay(board, r.steps));
}

TEST(LevelSolverTest, BlocksArePackedFromTheBottomAndOverflowDropped) {
  // The gap in {1, 0, 2} closes, leaving 2 at the bottom and 1 above it. Of the five 3s only four
  // fit a capacity of 4.
  auto board = SolverBoard::FromBlocks({{1, 0, 2}, {3, 3, 3, 3, 3}}, 4);
  EXPECT_EQ(board.tubes[0], (std::vector<int>{2, 1}));
  EXPECT_EQ(board.tubes[1].size(), 4u);
}

TEST(LevelSolverTest, PartialMoveCarriesOnlyWhatFits) {
  auto board = SolverBoard::FromBlocks({{1, 1, 1, 2}, {0, 0, 1, 2}}, 4);
  // The top group is three 1s but the target has two free cells, so two move and one stays behind.
  // The target is then full yet holds two kinds, so it must not count as completed.
  EXPECT_EQ(board.Move(0, 1), 2);
  EXPECT_EQ(board.tubes[0], (std::vector<int>{2, 1}));
  EXPECT_EQ(board.tubes[1], (std::vector<int>{2, 1, 1, 1}));
  EXPECT_FALSE(board.completed[1]);
}

TEST(LevelSolverTest, FullOneKindTubeAtTheStartIsNotCompleted) {
  // It has to be poured into the empty tube, which then completes.
  auto board = SolverBoard::FromBlocks({{1, 1}, {0, 0}}, 2);
  // Completion is set by a move that ends in a tube, not by how the tube looks, so a board that
  // appears finished still needs one step.
  EXPECT_FALSE(board.completed[0]);
  auto r = Solve(board);
  ASSERT_EQ(r.status, SolveResult::Status::Solved);
  EXPECT_EQ(r.steps, (std::vector<Step>{{0, 1}}));
}

TEST(LevelSolverTest, CompletedTubesTakeNoPartInMoves) {
  // Tube 2 holds a single 2, since its empty slot is squeezed out. The pour from tube 0 to tube 1
  // comes first because only a move can complete a tube. Tube 3 is empty and would otherwise
  // accept the cubes, so the first refusal below rests on the source being completed.
  auto board = SolverBoard::FromBlocks({{2, 2}, {0, 0}, {2, 0}, {0, 0}}, 2);
  ASSERT_EQ(board.Move(0, 1), 2);
  ASSERT_TRUE(board.completed[1]);
  EXPECT_FALSE(board.CanMove(1, 3));  // a completed source
  EXPECT_FALSE(board.CanMove(2, 1));  // a completed target
}

TEST(LevelSolverTest, ReportsUnsolvableLevels) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> blocks;
    int capacity;
  };
  // In the second case the kinds have 3, 3 and 2 cubes, so none can fill a tube of 4. In the third
  // there is nothing to pour, and a win is only reached through a move, so an empty board counts
  // as unsolvable rather than already won.
  std::vector<Case> cases = {
      {"no free cell anywhere", {{1, 2}, {2, 1}}, 2},
      {"a kind that cannot fill whole tubes", {{1, 2, 3, 1}, {2, 1, 3, 2}, {0, 0, 0, 0}}, 4},
      {"nothing on the board", {{0, 0}, {0, 0}}, 2},
  };
  for (const auto& c : cases) {
    auto r = Solve(SolverBoard::FromBlocks(c.blocks, c.capacity));
    EXPECT_EQ(r.status, SolveResult::Status::Unsolvable) << c.what;
    EXPECT_TRUE(r.steps.empty()) << c.what;
  }
}

TEST(LevelSolverTest, ReplayRefusesIllegalStepsAndStepsPastTheWin) {
  auto board = SolverBoard::FromBlocks({{1, 1}, {0, 0}}, 2);
  // One pour wins this board. The refused lists each break one rule: a step after the win, a pour
  // from an empty tube, no steps and so no win, and a tube index out of range.
  EXPECT_TRUE(Replay(board, {{0, 1}}));
  EXPECT_FALSE(Replay(board, {{0, 1}, {1, 0}}));
  EXPECT_FALSE(Replay(board, {{1, 0}}));
  EXPECT_FALSE(Replay(board, {}));
  EXPECT_FALSE(Replay(board, {{-1, 0}}));
}

TEST(LevelSolverTest, LengthsMatchBreadthFirstSearchOnRandomLevels) {
  struct Shape {
    int kinds, capacity;
  };
  // All three shapes draw from this one generator, so changing the shapes, their order or the
  // number of rounds changes the later boards too. The seed fixes the generator's numbers, but
  // std::shuffle may use them differently in another standard library.
  std::mt19937 gen(20261223);
  for (Shape shape : {Shape{3, 3}, Shape{3, 4}, Shape{4, 4}}) {
    int solved = 0;
    for (int round = 0; round < 40; ++round) {
      // Even rounds get one empty tube and odd rounds two, so both tight and roomy boards are
      // tried.
      const int kinds = shape.kinds, capacity = shape.capacity, empties = 1 + round % 2;
      const std::string what =
          std::to_string(kinds) + " kinds of " + std::to_string(capacity) + ", round " + std::to_string(round);
      auto blocks = ShuffledTubes(kinds, capacity, gen);
      for (int e = 0; e < empties; ++e) blocks.emplace_back(capacity, 0);
      auto board = SolverBoard::FromBlocks(blocks, capacity);

      int reference = BreadthFirstLength(blocks, capacity);
      auto r = Solve(board);
      // Unsolvable boards are part of the check: the solver has to report them as such, not merely
      // fail to find steps.
      if (reference < 0) {
        EXPECT_EQ(r.status, SolveResult::Status::Unsolvable) << what;
        continue;
      }
      ++solved;
      ASSERT_EQ(r.status, SolveResult::Status::Solved) << what;
      EXPECT_EQ(static_cast<int>(r.steps.size()), reference) << what;
      EXPECT_TRUE(Replay(board, r.steps)) << what;
      // The bound may equal the true length but not pass it; a search that trusted a larger value
      // could discard the shortest solution.
      EXPECT_LE(LowerBound(board), reference) << what;
    }
    // At least 11 of the 40 rounds must be solvable, or the length checks above would have
    // compared too little.
    EXPECT_GT(solved, 10) << shape.kinds << " kinds of " << shape.capacity;
  }
}

TEST(LevelSolverTest, ShortestLengthsEqualThePlainSearchOnATableOfLevels) {
  // Boards where the first way the search found to a state was not the shortest way there, and
  // so its answer a move too long: small ones, and shipped levels (their tubes copied here) whose
  // recorded steps were. Then boards of other shapes: partly filled tubes, two empty tubes.
  // Every length is the plain breadth-first search's.
  struct Case {
    const char* what;
    std::vector<std::vector<int>> blocks;
    int capacity;
    // Moves in a shortest solution, checked against the plain search before the solver is held to
    // it.
    int shortest;
  };
  const Case cases[] = {
      {"three kinds of three", {{1, 3, 2}, {2, 1, 1}, {3, 2, 3}, {0, 0, 0}}, 3, 6},
      {"three kinds of four", {{1, 2, 3, 1}, {3, 2, 1, 2}, {2, 3, 1, 3}, {0, 0, 0, 0}}, 4, 10},
      {"three kinds of four, again", {{1, 3, 2, 2}, {2, 3, 1, 3}, {3, 2, 1, 1}, {0, 0, 0, 0}}, 4, 8},
      {"four kinds, two empty tubes",
       {{4, 4, 3, 2}, {3, 1, 1, 1}, {1, 2, 2, 3}, {2, 3, 4, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}},
       4,
       8},
      {"Level194",
       {{6, 5, 7, 2}, {2, 6, 2, 6}, {3, 2, 3, 4}, {1, 7, 3, 7}, {7, 4, 1, 1}, {4, 1, 6, 5}, {5, 4, 3, 5}, {0, 0, 0, 0}},
       4,
       22},
      {"Level271", {{2, 4, 1, 4}, {1, 5, 3, 2}, {4, 2, 2, 3}, {3, 5, 1, 5}, {5, 3, 4, 1}, {0, 0, 0, 0}}, 4, 16},
      {"Level506",
       {{4, 2, 2, 3}, {6, 7, 6, 1}, {5, 3, 2, 5}, {1, 1, 6, 7}, {2, 4, 6, 4}, {1, 5, 5, 3}, {7, 4, 7, 3}, {0, 0, 0, 0}},
       4,
       21},
      {"Level898",
       {{6, 6, 4, 3},
        {4, 7, 2, 7},
        {3, 3, 5, 8},
        {5, 7, 2, 8},
        {1, 5, 1, 6},
        {7, 4, 4, 3},
        {2, 8, 6, 1},
        {2, 5, 8, 1},
        {0, 0, 0, 0}},
       4,
       25},
      {"partly filled tubes, no empty one", {{0, 1, 2, 1}, {0, 0, 2, 1}, {0, 2, 2, 1}}, 4, 6},
      {"partly filled tubes and an empty one",
       {{0, 2, 1, 3}, {0, 3, 2, 1}, {0, 1, 3, 2}, {0, 0, 1, 2}, {0, 0, 0, 3}, {0, 0, 0, 0}},
       4,
       9},
  };
  for (const Case& c : cases) {
    auto plain = LevelsTest::PlainShortest(c.blocks, c.capacity);
    // The plain search runs first, so a wrong number in the table shows apart from a wrong answer
    // by the solver. Should it give up at its state limit, the test stops here.
    ASSERT_EQ(plain.outcome, LevelsTest::PlainAnswer::Outcome::Shortest) << c.what;
    EXPECT_EQ(plain.length, c.shortest) << c.what;
    auto board = SolverBoard::FromBlocks(c.blocks, c.capacity);
    auto r = Solve(board);
    ASSERT_EQ(r.status, SolveResult::Status::Solved) << c.what;
    EXPECT_EQ(static_cast<int>(r.steps.size()), plain.length) << c.what;
    EXPECT_TRUE(Replay(board, r.steps)) << c.what;
  }
}

namespace {
// `kinds` tubes each full of its own kind, then `empties` empty tubes, capacity 4.
std::vector<std::vector<int>> SortedBlocks(int kinds, int empties) {
  std::vector<std::vector<int>> blocks;
  for (int k = 1; k <= kinds; ++k) blocks.push_back({k, k, k, k});
  for (int e = 0; e < empties; ++e) blocks.push_back({0, 0, 0, 0});
  return blocks;
}
}  // namespace

TEST(LevelSolverTest, SortedAndNearlySortedBoardsAreAnsweredAtOnce) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> blocks;
    size_t shortest;
  };
  // Every sorted tube costs one pour into an empty tube, and the tube it leaves becomes the next
  // empty one, so 20 tubes take 20 moves. The swapped pair takes 3 instead of 2: the 2 goes to an
  // empty tube, the 1 joins its three, the 2 joins its own. With the other 18 that makes 21.
  auto nearly = SortedBlocks(20, 2);
  nearly[0] = {2, 1, 1, 1};  // tubes 0 and 1 swapped their top cubes
  nearly[1] = {1, 2, 2, 2};
  auto twoOfAKind = SortedBlocks(12, 1);
  twoOfAKind[1] = {1, 1, 1, 1};  // kind 1 fills two tubes, kind 2 is gone
  std::vector<Case> cases = {
      {"20 sorted tubes", SortedBlocks(20, 2), 20},
      {"24 sorted tubes", SortedBlocks(24, 2), 24},
      {"20 tubes, two of them swapped a cube", nearly, 21},
      {"a kind filling two sorted tubes", twoOfAKind, 12},
  };
  for (const auto& c : cases) {
    auto board = SolverBoard::FromBlocks(c.blocks, 4);
    SolveOptions tight;
    // One MiB, together with the limit on expanded states below, makes a wide search fail even if
    // it would end with the right length.
    tight.maxBytes = size_t{1} << 20;
    auto r = Solve(board, tight);
    ASSERT_EQ(r.status, SolveResult::Status::Solved) << c.what << ": " << r.why;
    EXPECT_EQ(r.steps.size(), c.shortest) << c.what;
    EXPECT_TRUE(Replay(board, r.steps)) << c.what;
    EXPECT_LT(r.statesExpanded, 50u) << c.what;
  }
  // Sorted but without an empty tube to pour into: nothing can move.
  EXPECT_EQ(Solve(SolverBoard::FromBlocks(SortedBlocks(20, 0), 4)).status, SolveResult::Status::Unsolvable);
}

TEST(LevelSolverTest, PouringSortedTubesFirstKeepsSolutionsShortest) {
  // Small boards where some tubes start sorted, against the plain breadth-first search.
  std::mt19937 gen(77);
  for (int round = 0; round < 30; ++round) {
    // The last term is (round % 3) / 2, which gives 0, 0, 1 in turn, so every third round has two
    // empty tubes.
    const int capacity = 3, mixed = 2, sorted = 1 + round % 2, empties = 1 + round % 3 / 2;
    auto blocks = ShuffledTubes(mixed, capacity, gen);
    // Sorted tubes take kinds 3 and 4, clear of the mixed kinds 1 and 2, so each kind still has
    // exactly one tube's worth of cubes.
    for (int k = 0; k < sorted; ++k) blocks.emplace_back(capacity, mixed + 1 + k);
    for (int e = 0; e < empties; ++e) blocks.emplace_back(capacity, 0);
    // Mixes sorted, mixed and empty tubes, so the result cannot depend on where the sorted ones
    // stand.
    std::shuffle(blocks.begin(), blocks.end(), gen);
    auto board = SolverBoard::FromBlocks(blocks, capacity);
    int reference = BreadthFirstLength(blocks, capacity);
    auto r = Solve(board);
    if (reference < 0) {
      EXPECT_EQ(r.status, SolveResult::Status::Unsolvable) << "round " << round;
      continue;
    }
    ASSERT_EQ(r.status, SolveResult::Status::Solved) << "round " << round;
    EXPECT_EQ(static_cast<int>(r.steps.size()), reference) << "round " << round;
    EXPECT_TRUE(Replay(board, r.steps)) << "round " << round;
  }
}

TEST(LevelSolverTest, TheSearchStopsAtItsMemoryAndTimeBounds) {
  // 24 kinds, two empty tubes, no solution: a search far too large to finish.
  std::vector<std::vector<int>> blocks = {
      {2, 8, 14, 4},    {24, 1, 23, 22},  {14, 2, 22, 12}, {4, 7, 6, 23},    {11, 7, 1, 4},   {17, 16, 12, 18},
      {2, 19, 20, 20},  {11, 14, 18, 17}, {21, 17, 24, 20}, {10, 21, 9, 20}, {1, 5, 24, 3},   {22, 15, 13, 2},
      {23, 6, 16, 16},  {8, 9, 10, 21},   {13, 1, 18, 12}, {21, 9, 19, 5},   {9, 22, 18, 13}, {15, 10, 6, 24},
      {8, 10, 8, 7},    {5, 12, 17, 15},  {3, 15, 3, 23},  {11, 6, 19, 4},   {11, 16, 14, 5}, {7, 19, 3, 13},
      {0, 0, 0, 0},     {0, 0, 0, 0}};
  auto board = SolverBoard::FromBlocks(blocks, 4);
  for (size_t megabytes : {1, 4}) {
    SolveOptions options;
    // The shift turns MiB into bytes: 4 becomes 4,194,304.
    options.maxBytes = megabytes << 20;
    auto r = Solve(board, options);
    EXPECT_EQ(r.status, SolveResult::Status::TooLarge) << megabytes;
    EXPECT_NE(r.why.find("MiB"), std::string::npos) << r.why;
    EXPECT_LE(r.bytesUsed, options.maxBytes) << megabytes;
    // Shows that the search had really started storing boards before it stopped at the bound.
    EXPECT_GT(r.statesStored, 100u) << megabytes;
    EXPECT_TRUE(r.steps.empty());
  }
  SolveOptions quick;
  // A nanosecond is over almost at once, so the reason given must be the time and not the memory.
  quick.maxSeconds = 1e-9;
  auto r = Solve(board, quick);
  EXPECT_EQ(r.status, SolveResult::Status::TooLarge);
  EXPECT_NE(r.why.find("s of search"), std::string::npos) << r.why;
}
