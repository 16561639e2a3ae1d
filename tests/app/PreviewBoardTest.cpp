/*
 * Checks a board of tubes through its public calls: the tests fill it with SetTubes, act with
 * TryMove, Undo or AddTube, and compare the plain lists in board.tubes or the objects TubeObject
 * returns. A tube is written bottom first, so its last number is the top one, and it holds four at
 * most. Each test builds a fresh world and board, so no state passes between them.
 */
#include "app/PreviewBoard.h"

#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"

using namespace Engine;
using Korvane::App::PreviewBoard;

namespace {

// One row of the move table. `after` is the whole board expected once TryMove returns, so a
// refused move repeats `tubes` unchanged.
struct MoveCase {
  const char* name;
  std::vector<std::vector<int>> tubes;
  int from, to;
  bool allowed;
  std::vector<std::vector<int>> after;
};

class PreviewBoardMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PreviewBoardMoveTest, FollowsTheMoveRule) {
  const MoveCase& c = GetParam();
  TestWorld w;
  auto& board = w.CreateGameObject("Board").AddComponent<PreviewBoard>();
  board.SetTubes(c.tubes);
  EXPECT_EQ(board.TryMove(c.from, c.to), c.allowed);
  EXPECT_EQ(board.tubes, c.after);
  if (c.allowed) {
    board.Undo();
    EXPECT_EQ(board.tubes, c.tubes) << "undo puts the whole group back";
  }
}

// In only_what_fits tube 0 has three 2s on top, but tube 1 already holds three of its four, so one
// 2 moves and two stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewBoardMoveTest,
    ::testing::Values(MoveCase{"onto_empty_takes_the_group", {{1, 2, 2}, {}}, 0, 1, true, {{1}, {2, 2}}},
                      MoveCase{"onto_same_kind", {{1, 2}, {3, 2}}, 0, 1, true, {{1}, {3, 2, 2}}},
                      MoveCase{"onto_other_kind", {{1, 2}, {3}}, 0, 1, false, {{1, 2}, {3}}},
                      MoveCase{"only_what_fits", {{3, 2, 2, 2}, {1, 1, 2}}, 0, 1, true, {{3, 2, 2}, {1, 1, 2, 2}}},
                      MoveCase{"into_full", {{2}, {1, 1, 1, 2}}, 0, 1, false, {{2}, {1, 1, 1, 2}}},
                      MoveCase{"from_empty", {{}, {1}}, 0, 1, false, {{}, {1}}},
                      MoveCase{"from_finished", {{4, 4, 4, 4}, {}}, 0, 1, false, {{4, 4, 4, 4}, {}}},
                      MoveCase{"onto_itself", {{1}, {}}, 0, 0, false, {{1}, {}}},
                      MoveCase{"out_of_range", {{1}, {}}, 0, 5, false, {{1}, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewBoardTest, SolvedWhenEveryTubeIsFullOfOneKindOrEmpty) {
  TestWorld w;
  auto& board = w.CreateGameObject("Board").AddComponent<PreviewBoard>();
  board.SetTubes({{1, 1, 1}, {1}, {}});
  EXPECT_FALSE(board.Solved());
  ASSERT_TRUE(board.TryMove(1, 0));
  EXPECT_TRUE(board.Solved());
  // Asserted first because the next line dereferences it. Three tubes were set, so index 3 has no
  // object.
  ASSERT_NE(board.TubeObject(0), nullptr);
  EXPECT_NE(board.TubeObject(0)->transform().Find("Cap"), nullptr) << "a finished tube is capped";
  EXPECT_EQ(board.TubeObject(3), nullptr);
}

TEST(PreviewBoardTest, OneExtraTubeAtMost) {
  TestWorld w;
  auto& board = w.CreateGameObject("Board").AddComponent<PreviewBoard>();
  board.SetTubes({{1, 2}, {2, 1}});
  EXPECT_TRUE(board.AddTube());
  EXPECT_FALSE(board.AddTube());
  EXPECT_EQ(board.tubes.size(), 3u);
  EXPECT_NE(board.TubeObject(2), nullptr);
}

}  // namespace
