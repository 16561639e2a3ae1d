/*
 * Plays small levels on a board: a test lays out tubes, taps them, steps the world's clock and
 * then compares what the tubes hold. A level lists the four cells of a tube from the top down with
 * 0 for an empty cell, while Kinds and SpawnedCubes read from the bottom up, so {0, 0, 1, 2} reads
 * back as "2", "1". The second tap opens the move and writes its undo record at once, but the
 * cubes arrive over later frames, so contents are read after a Step. Undo, added tubes and reset
 * are checked on top of such finished moves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BoardFixture.h"
#include "game/board/BoardManager.h"

using namespace Engine;
using namespace BoardFixture;
using Korvane::Block::Cube;
using Korvane::Block::Tube;
using Korvane::Block::TubeState;
using Korvane::Block::TubeVisibilityMode;
using Korvane::Managers::BoardManager;

namespace {
// Keeps the order of the children, so a row whose tubes were attached in the wrong order fails
// even if the set of positions is right.
std::vector<float> RowX(Transform* row) {
  std::vector<float> xs;
  for (Transform* c : row->children()) xs.push_back(c->localPosition.x);
  return xs;
}
// The size check returns from this helper before a missing element could be indexed. It ends the
// helper alone: the calling test carries on with its next row.
void ExpectXs(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " #" << i;
}
using BoardTest = Board;
}  // namespace

TEST_F(BoardTest, LaysOutOneOrTwoRowsAcrossTheVisibleWidth) {
  struct Case {
    int tubes;
    std::vector<float> up, center, down;
  };
  // The expected gap is 10 / (n + 1) for n tubes in a row, centred on zero: two tubes stand 10/3
  // apart, three 2.5 apart and four 2 apart.
  const float t = 10.0f / 3;
  // Up to four tubes share the centre row. Five and seven are split, and the odd tube goes to the
  // upper row: 3 + 2 and 4 + 3.
  std::vector<Case> cases = {
      {2, {}, {-t / 2, t / 2}, {}},
      {4, {}, {-3, -1, 1, 3}, {}},
      {5, {-2.5f, 0, 2.5f}, {}, {-5.0f / 3, 5.0f / 3}},
      {7, {-3, -1, 1, 3}, {}, {-2.5f, 0, 2.5f}},
  };
  // One board is rebuilt for case after case, so tubes left over from the previous level would
  // show up as extra children in a row.
  for (const auto& c : cases) {
    board->SetLevelData(MakeLevel(std::vector<std::vector<int>>(static_cast<size_t>(c.tubes), {0, 0, 0, 1})));
    board->StartGame();
    std::string what = std::to_string(c.tubes) + " tubes";
    ExpectXs(RowX(rowUp), c.up, (what + " up").c_str());
    ExpectXs(RowX(rowCenter), c.center, (what + " center").c_str());
    ExpectXs(RowX(rowDown), c.down, (what + " down").c_str());
    EXPECT_EQ(board->GetTubeCount(), c.tubes);
  }
  // The list runs upper row, then lower row (the last case has seven tubes).
  ASSERT_EQ(board->GetTubeCount(), 7);
  EXPECT_EQ(&T(0)->transform().parent()->gameObject(), &rowUp->gameObject());
  EXPECT_EQ(&T(6)->transform().parent()->gameObject(), &rowDown->gameObject());
}

TEST_F(BoardTest, WithoutAnOrthographicCameraTheWidthIsTen) {
  // A perspective camera has no fixed width, so the constant 10 is expected here whatever the
  // aspect is.
  camera->orthographic = false;
  EXPECT_FLOAT_EQ(BoardManager::VisibleWidth(), 10.0f);
  camera->orthographic = true;
  // An orthographic view is as wide as its height times the aspect, so 5 at an aspect of 0.5
  // stands for a view 10 units high.
  camera->SetAspect(0.5f);
  EXPECT_FLOAT_EQ(BoardManager::VisibleWidth(), 5.0f);
}

TEST_F(BoardTest, PartialMoveCarriesWhatFitsAndRecordsIt) {
  // Source: a 2 under three 1s. Target: a 2 under one 1, two free cells.
  Play({{1, 1, 1, 2}, {0, 0, 1, 2}});
  // Taken before the taps, because the move changes the tube's list. The references let the later
  // checks compare the very cubes, not just their kinds.
  std::vector<Ref<Cube>> topThree = T(0)->TopGroupCubes();
  ASSERT_EQ(topThree.size(), 3u);
  Tap(T(0));
  EXPECT_EQ(board->FirstSelectedTube(), T(0));
  Tap(T(1));
  EXPECT_EQ(board->FirstSelectedTube(), nullptr);
  // No time has been stepped since the second tap: the record is written when the move starts, not
  // when the cubes land.
  ASSERT_EQ(board->UndoCount(), 1);
  const auto& record = board->UndoHistory().back();
  EXPECT_EQ(record.sourceTubeIndex, 0);
  EXPECT_EQ(record.targetTubeIndex, 1);
  // Three 1s are on top but the target has two free cells, so two cubes go and the record names
  // just those two.
  ASSERT_EQ(record.transferCubes.size(), 2u);
  EXPECT_EQ(record.transferCubes[0].get(), topThree[0].get());  // top-most first
  EXPECT_EQ(record.transferCubes[1].get(), topThree[1].get());
  world.Step(2.0f);
  EXPECT_EQ(Kinds(0), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(Kinds(1), (std::vector<std::string>{"2", "1", "1", "1"}));
  // Index 1 is the second cell from the bottom, directly above the 2 that stayed.
  EXPECT_EQ(T(0)->SpawnedCubes()[1].get(), topThree[2].get());  // the third dropped back
  EXPECT_EQ(T(0)->CurrentState(), TubeState::Idle);
  EXPECT_EQ(T(1)->CurrentState(), TubeState::Idle);
}

// An empty target has no top kind to match, so free cells are the one limit: both 3s fit, and the
// 1 below them ends the group.
TEST_F(BoardTest, EmptyTargetTakesTheWholeGroup) {
  Play({{3, 3, 1, 2}, {0, 0, 0, 0}});
  Tap(T(0));
  Tap(T(1));
  world.Step(2.0f);
  EXPECT_EQ(Kinds(1), (std::vector<std::string>{"3", "3"}));
  EXPECT_EQ(Kinds(0), (std::vector<std::string>{"2", "1"}));
}

// Tube 0 shows a 1 and tube 1 shows a 2. There is room in tube 1, so it is the kind that rules the
// move out, and the selection passes to the tapped tube.
TEST_F(BoardTest, DifferentKindsOnTopSelectTheTappedTubeInstead) {
  Play({{1, 2, 2, 2}, {0, 0, 2, 1}, {0, 0, 0, 0}});
  Tap(T(0));
  Tap(T(1));
  EXPECT_FALSE(T(0)->IsSelected());
  EXPECT_TRUE(T(1)->IsSelected());
  EXPECT_EQ(board->FirstSelectedTube(), T(1));
  EXPECT_EQ(board->CurrentlySelectedTube(), T(1));
  EXPECT_EQ(board->UndoCount(), 0);
  world.Step(1.0f);
  // All four cubes are still there after a second, so no flight was started in the background.
  EXPECT_EQ(Kinds(0).size(), 4u);
}

TEST_F(BoardTest, TappingTheSelectedTubeAgainDeselectsIt) {
  Play({{1, 1, 2, 2}, {0, 0, 0, 0}});
  Tap(T(0));
  Tap(T(0));
  EXPECT_FALSE(T(0)->IsSelected());
  EXPECT_EQ(board->FirstSelectedTube(), nullptr);
  EXPECT_EQ(board->CurrentlySelectedTube(), nullptr);
  EXPECT_EQ(board->UndoCount(), 0);
}

TEST_F(BoardTest, TapsOnNothingOrOnAnUnlistedTubeChangeNothing) {
  Play({{1, 1, 2, 2}, {0, 0, 0, 0}});
  Tap(T(0));
  // Empty space far from any tube.
  Vector3 screen = camera->WorldToScreenPoint({4.8f, 6.5f, 0});
  // The press is fed by hand because it must land where there is no tube. It is held for one frame
  // so that the world's update sees it.
  world.input().FeedMousePosition({screen.x, screen.y});
  world.input().FeedMouseButton(0, true);
  world.Frames(1);
  world.input().FeedMouseButton(0, false);
  EXPECT_EQ(board->FirstSelectedTube(), T(0));
  // A tube object that the board did not make.
  GameObject* stray = BoardTemplates::TubePrefab().Instantiate(world);
  stray->transform().localPosition = {-4.5f, 0, 0};
  // The tube is initialized and can be hit like the others; what sets it apart is that the board's
  // list does not hold it.
  stray->GetComponent<Tube>()->Initialize();
  Tap(stray->GetComponent<Tube>());
  EXPECT_EQ(board->FirstSelectedTube(), T(0));
  board->HandleTubeClick(nullptr);
  EXPECT_TRUE(log.Contains("Clicked on empty space, keeping"));
}

TEST_F(BoardTest, ACompletedTargetDeselectsTheSource) {
  // The first pair completes tube 0, as three 1s and one more fill its four cells. The second pair
  // supplies a source, tube 3, that is still free to be selected.
  Play({{0, 1, 1, 1}, {0, 0, 0, 1}, {0, 2, 2, 2}, {0, 0, 0, 2}});
  Tap(T(1));
  Tap(T(0));
  world.Step(2.0f);
  ASSERT_EQ(T(0)->CurrentState(), TubeState::Completed);
  // A fresh selection is needed, since the first move has already cleared the one that started it.
  Tap(T(3));
  EXPECT_TRUE(T(3)->IsSelected());
  Tap(T(0));
  EXPECT_FALSE(T(3)->IsSelected());
  EXPECT_EQ(board->FirstSelectedTube(), nullptr);
  // A completed tube cannot be chosen first either.
  Tap(T(0));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Cannot select completed tube: "));
}

TEST_F(BoardTest, AMoveOnABusyTargetWaitsAndRunsWhenItIsIdle) {
  // X and S each hold a 2; T holds two 2s and has room for both.
  Play({{0, 0, 0, 2}, {0, 0, 2, 2}, {0, 0, 0, 2}, {0, 3, 3, 3}});
  Tube* x = T(0);
  Tube* t = T(1);
  Tube* s = T(2);
  Tap(x);
  Tap(t);  // the move X -> T starts; T turns Receiving at its next update
  // One frame is enough to make the target busy and far too short for the cube to land, so the
  // next taps meet a move in progress.
  world.Frames(1);
  ASSERT_EQ(t->CurrentState(), TubeState::Receiving);
  Tap(s);
  Tap(t);
  // The second move is stored instead of refused, and its source stays selected while it waits.
  ASSERT_TRUE(board->PendingRequest().has_value());
  EXPECT_TRUE(s->IsSelected());
  EXPECT_EQ(board->FirstSelectedTube(), s);
  // This covers both flights, one after the other: T starts with two 2s, gets one from X, then one
  // from S, and is complete with four.
  world.Step(2.5f);
  EXPECT_FALSE(board->PendingRequest().has_value());
  EXPECT_EQ(board->FirstSelectedTube(), nullptr);
  EXPECT_EQ(Kinds(1), (std::vector<std::string>{"2", "2", "2", "2"}));
  EXPECT_EQ(t->CurrentState(), TubeState::Completed);
}

TEST_F(BoardTest, AWaitingMoveWhoseTargetCompletesIsDroppedAfterThirtySeconds) {
  // The first move fills T with a fourth 2 while S holds a 3, so the waiting move has no way to
  // become possible.
  Play({{0, 0, 0, 2}, {0, 2, 2, 2}, {0, 0, 0, 3}, {0, 3, 3, 3}});
  Tube* t = T(1);
  Tube* s = T(2);
  Tap(T(0));
  Tap(t);
  world.Frames(1);
  Tap(s);
  Tap(t);
  ASSERT_TRUE(board->PendingRequest().has_value());
  world.Step(5.0f);
  ASSERT_EQ(t->CurrentState(), TubeState::Completed);
  EXPECT_TRUE(board->PendingRequest().has_value());  // not resumed by completing
  EXPECT_TRUE(s->IsSelected());
  // The request has now waited about 29 seconds, just inside the limit. The next 1.5 seconds take
  // it past 30, and it is dropped together with the selection of its source.
  world.Step(24.0f);
  EXPECT_TRUE(board->PendingRequest().has_value());
  world.Step(1.5f);
  EXPECT_FALSE(board->PendingRequest().has_value());
  EXPECT_FALSE(s->IsSelected());
  EXPECT_EQ(board->FirstSelectedTube(), nullptr);
  // Dropping the request leaves the cube in its source tube.
  EXPECT_EQ(Kinds(2), (std::vector<std::string>{"3"}));
}

TEST_F(BoardTest, AThreeCubeMoveEndsOneSecondAfterTheTap) {
  Play({{1, 1, 1, 2}, {0, 0, 0, 0}});
  Tap(T(0));
  // The lift of the selected group is finished first, so that the time measured from the second
  // tap is that of the transfer alone.
  world.Step(0.5f);  // the group is up
  Tap(T(1));         // the tap frame
  ASSERT_EQ(board->OpenMoveCount(), 1);
  world.Frames(59);
  EXPECT_EQ(board->OpenMoveCount(), 1);
  // One frame before the end two cubes have landed and the third is still on its way, so cubes are
  // counted as they arrive, not as a group.
  EXPECT_EQ(T(1)->CurrentCubeCount(), 2);
  world.Frames(1);  // 60 frames = 1.0 s after the tap
  EXPECT_EQ(board->OpenMoveCount(), 0);
  EXPECT_EQ(T(1)->CurrentCubeCount(), 3);
}

TEST_F(BoardTest, FlightPathAndEasingHelpers) {
  Vector3 a{0, 0, 0}, b{2, 0, 0};
  // The control point lies above the middle of the two ends: x is halfway between 0 and 2, and y
  // is raised by 0.6.
  Vector3 p = BoardManager::CalculateCurvedPathControlPoint(a, b);
  EXPECT_NEAR(p.x, 1, 1e-6);
  EXPECT_NEAR(p.y, 0.6f, 1e-6);
  // The path goes up, across and down through two corner points. It reaches the first corner at
  // 0.33 and the second at 0.66, and a progress above 1 stays at the end.
  Vector3 s{0, 0, 0}, o1{0, 3, 0}, o2{4, 3, 0}, e{4, 0, 0};
  EXPECT_EQ(BoardManager::CalculatePositionAlongPath(s, o1, o2, e, 0), s);
  EXPECT_NEAR(BoardManager::CalculatePositionAlongPath(s, o1, o2, e, 0.33f).y, 3, 1e-4);
  EXPECT_NEAR(BoardManager::CalculatePositionAlongPath(s, o1, o2, e, 0.66f).x, 4, 1e-4);
  EXPECT_NEAR(BoardManager::CalculatePositionAlongPath(s, o1, o2, e, 1.2f).y, 0, 1e-4);  // clamped
  // Worked values: 2 x 0.25² = 0.125 in the first half, 1 - 2 x 0.25² = 0.875 in the second, 1 -
  // 0.5² = 0.75 for easing out, and 0.5³ = 0.125 for the power of 3.
  EXPECT_FLOAT_EQ(BoardManager::EaseInOutQuad(0.25f), 0.125f);
  EXPECT_FLOAT_EQ(BoardManager::EaseInOutQuad(0.75f), 0.875f);
  EXPECT_FLOAT_EQ(BoardManager::EaseOutQuad(0.5f), 0.75f);
  EXPECT_FLOAT_EQ(BoardManager::EaseInPower(0.5f, 3), 0.125f);
}

// --- undo ------------------------------------------------------------------------------------

TEST_F(BoardTest, HistoryKeepsTheLatestFiftyMoves) {
  Play({{0, 0, 1, 2}, {0, 0, 0, 0}, {0, 0, 2, 1}});
  auto cubes0 = T(0)->TopGroupCubes();
  auto cubes2 = T(2)->TopGroupCubes();
  board->AddUndoMove(T(0), T(1), cubes0);  // the oldest
  // These make 51 records in all, one over the limit. The record from tube 0 is the one pushed
  // out, so the front of the history now comes from tube 2.
  for (int i = 0; i < 50; ++i) board->AddUndoMove(T(2), T(1), cubes2);
  EXPECT_EQ(board->UndoCount(), 50);
  EXPECT_EQ(board->UndoHistory().front().sourceTubeIndex, 2);
  // A null target and an empty cube list are both turned down with the same message, and the full
  // history loses nothing to them.
  board->AddUndoMove(T(0), nullptr, cubes0);
  board->AddUndoMove(T(0), T(1), {});
  EXPECT_EQ(log.Count("BoardManager: Cannot add undo move - invalid parameters"), 2u);
  EXPECT_EQ(board->UndoCount(), 50);
}

TEST_F(BoardTest, UndoReturnsTheCubesCellByCellInTheirOrder) {
  // Tube 0 keeps a 2 below three 1s; they move to the empty tube 2 (after a move of the 3s).
  Play({{1, 1, 1, 2}, {0, 0, 3, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  // Pointers are kept so that the check at the end proves that the same cubes came back in the
  // same cells, which kinds alone could not tell for three equal 1s.
  std::vector<Cube*> before;
  for (auto& c : T(0)->SpawnedCubes()) before.push_back(c.get());
  EXPECT_EQ(board->GetUndoStatus(), "No undo moves available");
  // This earlier move gives the history a second entry, so the test can see that undo starts with
  // the latest one.
  Tap(T(1));
  Tap(T(3));
  world.Step(2.0f);
  Tap(T(0));
  Tap(T(2));
  world.Step(2.0f);
  ASSERT_EQ(T(2)->CurrentCubeCount(), 3);
  EXPECT_EQ(board->GetUndoStatus(), "Can undo 2 moves");

  ASSERT_TRUE(board->ExecuteUndo());
  EXPECT_TRUE(board->IsUndoing());
  EXPECT_EQ(board->GetUndoStatus(), "Undo operation in progress");
  EXPECT_FALSE(board->ExecuteUndo());
  EXPECT_TRUE(
      log.ContainsAt(LogLevel::Warning, "BoardManager: Cannot execute undo - undo operation already in progress"));
  // The record leaves the history when the undo starts, so the count is already down to one while
  // the cubes are still in flight.
  EXPECT_EQ(board->UndoCount(), 1);
  // Three cubes at about 0.8 s take 2.4 s: at 2.3 s the undo is still running and at 2.5 s it is
  // over.
  world.Step(2.3f);
  EXPECT_TRUE(board->IsUndoing());  // one cube at a time: about 3 x 0.8 s
  world.Step(0.2f);
  EXPECT_FALSE(board->IsUndoing());
  std::vector<Cube*> after;
  for (auto& c : T(0)->SpawnedCubes()) after.push_back(c.get());
  EXPECT_EQ(after, before);
  EXPECT_EQ(T(2)->CurrentCubeCount(), 0);
  // The earlier move can be taken back now, which empties the history.
  ASSERT_TRUE(board->ExecuteUndo());
  world.Step(2.0f);
  EXPECT_EQ(Kinds(1), (std::vector<std::string>{"3", "3"}));
  EXPECT_FALSE(board->ExecuteUndo());
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "no moves in history (undoHistory.Count = 0)"));
}

// A completed tube blocks undo for the whole board, even though the other tubes are idle and the
// move is still in the history.
TEST_F(BoardTest, UndoIsRefusedOnceATubeIsCompleted) {
  Play({{0, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 2, 2}, {0, 0, 2, 2}});
  Tap(T(1));
  Tap(T(0));
  world.Step(2.0f);
  ASSERT_EQ(T(0)->CurrentState(), TubeState::Completed);
  EXPECT_FALSE(board->CanUndo());
  EXPECT_EQ(board->GetUndoStatus(), "Tubes are busy, cannot undo");
  EXPECT_FALSE(board->ExecuteUndo());
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "BoardManager: Cannot execute undo - tubes are not in idle state"));
}

TEST_F(BoardTest, UndoCoversTheCubesTheMoveHadRevealed) {
  Play({{1, 2, 2, 2}, {0, 0, 0, 0}});
  board->ForceEnableHiddenMode();
  world.Step(0.5f);
  // This is a copy of the list, so the indices keep pointing at the same cubes after the tube's
  // own list changes. Entries 0 to 2 are the 2s and entry 3 is the 1 on top.
  auto lower = T(0)->SpawnedCubes();
  ASSERT_TRUE(lower[0]->IsQuestionActive());
  Tap(T(0));
  Tap(T(1));
  world.Step(2.0f);
  EXPECT_FALSE(lower[0]->IsQuestionActive());  // the 2s are the top group now
  ASSERT_TRUE(board->ExecuteUndo());
  world.Step(1.5f);
  EXPECT_EQ(Kinds(0), (std::vector<std::string>{"2", "2", "2", "1"}));
  // With the 1 back on top the 2s are no longer the top group, so they are covered again, while
  // the returned 1 stays open.
  EXPECT_TRUE(lower[0]->IsQuestionActive());
  EXPECT_TRUE(lower[2]->IsQuestionActive());
  EXPECT_FALSE(T(0)->SpawnedCubes()[3]->IsQuestionActive());
}

// --- add tube --------------------------------------------------------------------------------

TEST_F(BoardTest, AnAddedTubeGoesRightAndTheRowIsRespaced) {
  Play({{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}});
  ASSERT_TRUE(board->AddNewTube());
  // Five tubes in a row stand 10 / 6 apart, which is t / 2, so the four older tubes must move to
  // make room.
  const float t = 10.0f / 3;
  ExpectXs(RowX(rowCenter), {-t, -t / 2, 0, t / 2, t}, "five in the row");
  EXPECT_EQ(T(4)->gameObject().name, "AddedTube_5");
  // The last child of the row is also the rightmost one, since positions follow the child order.
  EXPECT_EQ(&T(4)->transform(), rowCenter->GetChild(4));
  EXPECT_EQ(board->AddTubeUsageCount(), 1);
  EXPECT_TRUE(T(4)->IsEmpty());
}

TEST_F(BoardTest, AddedTubesFillTheShorterRowAndStopAtThree) {
  Play({{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}});
  // Counts the children anew on every call, so the checks see the rows as they are after the
  // latest change.
  auto rows = [&] { return std::make_pair(rowUp->childCount(), rowDown->childCount()); };
  EXPECT_EQ(rows(), std::make_pair(3, 2));
  // The lower row is shorter and gets the first tube. At 3 and 3 the upper row wins the tie, and
  // the third tube evens the rows out again.
  ASSERT_TRUE(board->AddNewTube());
  EXPECT_EQ(rows(), std::make_pair(3, 3));
  ASSERT_TRUE(board->AddNewTube());
  EXPECT_EQ(rows(), std::make_pair(4, 3));
  ASSERT_TRUE(board->AddNewTube());
  EXPECT_EQ(rows(), std::make_pair(4, 4));
  EXPECT_FALSE(board->CanAddMoreTubes());
  EXPECT_FALSE(board->AddNewTube());
  EXPECT_EQ(rows(), std::make_pair(4, 4));
  EXPECT_EQ(board->GetTubeCount(), 8);

  // The reset rebuilds the level without the added tubes and gives back all three uses.
  ASSERT_TRUE(board->ResetLevel());
  EXPECT_EQ(rows(), std::make_pair(3, 2));
  EXPECT_EQ(board->AddTubeUsageCount(), 0);
  // The rebuilt tubes get time for their opening fall, because adding is refused while a tube is
  // busy.
  world.Step(2.5f);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(board->AddNewTube()) << i;
}

// Every move counts, an undone one too; a rebuilt board starts from none.
TEST_F(BoardTest, MovesAreCountedUndoneOnesToo) {
  Play({{0, 1, 1, 2}, {0, 2, 2, 1}, {0, 0, 0, 0}});
  EXPECT_EQ(board->MoveCount(), 0);
  // Starts the move without any tap, so the count is shown to belong to the transfer and not to
  // the handling of clicks.
  board->TransferCubes(T(0), T(2));
  world.Step(2);
  EXPECT_EQ(board->MoveCount(), 1);
  ASSERT_TRUE(board->ExecuteUndo());
  world.Step(2);
  EXPECT_EQ(board->MoveCount(), 1);
  Tap(T(0));
  Tap(T(2));
  world.Step(2);
  EXPECT_EQ(board->MoveCount(), 2);
  // Tube 2 now holds two 1s and tube 1 has a 2 on top, so the kinds differ although tube 1 has a
  // free cell.
  EXPECT_FALSE(board->CanTransferCubes(T(2), T(1)));
  Tap(T(2));
  Tap(T(1));  // refused: no move, nothing counted
  world.Step(1);
  EXPECT_EQ(board->MoveCount(), 2);
  ASSERT_TRUE(board->ResetLevel());
  EXPECT_EQ(board->MoveCount(), 0);
}

TEST_F(BoardTest, NoTubeIsAddedWhileATubeIsBusy) {
  Play({{0, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 2, 2}, {0, 0, 2, 2}});
  Tap(T(1));
  Tap(T(0));
  // A single frame leaves the move under way, so a tube is busy when the new one is asked for.
  world.Frames(1);
  EXPECT_FALSE(board->CanAddTube());
  EXPECT_FALSE(board->AddNewTube());
  world.Step(2.0f);
  ASSERT_EQ(T(0)->CurrentState(), TubeState::Completed);
  EXPECT_TRUE(board->CanAddTube());  // completed and idle tubes allow it
  // An added tube keeps the template's visibility even in hidden mode.
  board->ForceEnableHiddenMode();
  ASSERT_TRUE(board->AddNewTube());
  EXPECT_EQ(T(4)->VisibilityMode(), TubeVisibilityMode::Normal);
  // Undo still finds the tubes of the recorded move, the new one being listed last.
  EXPECT_EQ(board->UndoHistory().back().targetTubeIndex, 0);
}

TEST_F(BoardTest, DetermineTargetRowTable) {
  struct Case {
    int up, center, down;
    const char* want;
  };
  // The shortest of the rows that hold something wins: 1/3/0 gives the upper row. On a tie the
  // centre comes before the upper row and the upper before the lower, as in 3/3/0 and 2/0/2. With
  // nothing anywhere the centre is taken.
  for (Case c : {Case{3, 0, 2, "rowDown"}, Case{2, 0, 2, "rowUp"}, Case{0, 4, 0, "rowCenter"}, Case{1, 3, 0, "rowUp"},
                 Case{3, 3, 0, "rowCenter"}, Case{0, 3, 1, "rowDown"}, Case{0, 1, 1, "rowCenter"},
                 Case{0, 0, 0, "rowCenter"}, Case{2, 0, 0, "rowUp"}}) {
    // The children must go at once: the loop waits for the child count to fall, and a deferred
    // destroy would keep it running for good.
    for (Transform* row : {rowUp, rowCenter, rowDown})
      while (row->childCount() > 0) DestroyImmediate(row->GetChild(0)->gameObject());
    // Plain objects without a Tube are enough, since the choice rests on the number of children in
    // the rows.
    for (int i = 0; i < c.up; ++i) world.CreateGameObject("x", rowUp);
    for (int i = 0; i < c.center; ++i) world.CreateGameObject("x", rowCenter);
    for (int i = 0; i < c.down; ++i) world.CreateGameObject("x", rowDown);
    Transform* got = board->DetermineTargetRow();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->gameObject().name, c.want) << c.up << "/" << c.center << "/" << c.down;
  }
}

TEST_F(BoardTest, ClearBoardRemovesTubesAndTheHistory) {
  Play({{1, 1, 2, 2}, {0, 0, 0, 0}});
  Tap(T(0));
  Tap(T(1));
  world.Step(2.0f);
  // The reference turns false once its tube is destroyed, which shows that clearing takes effect
  // without another frame.
  Ref<Tube> first(T(0));
  board->ClearBoard();
  EXPECT_FALSE(first);
  EXPECT_EQ(board->GetTubeCount(), 0);
  EXPECT_EQ(rowCenter->childCount(), 0);
  EXPECT_EQ(board->UndoCount(), 0);
  // With no tubes left there is none that could be busy, so both questions are answered with yes.
  EXPECT_TRUE(board->CanAddTube());
  EXPECT_TRUE(board->AreAllTubesIdle());
}

// A tap in the very frame the board is built finds the tubes about to start their opening fall:
// it selects nothing, and once the fall is over every cube rests in its cell with its kind.
TEST_F(BoardTest, ATapInTheFirstFrameWaitsForTheOpeningFall) {
  // The level is started here directly, with no time stepped, so that the first tap comes before
  // the fall.
  board->SetLevelData(MakeLevel({{0, 1, 1, 2}, {0, 2, 2, 1}, {0, 0, 0, 0}}));
  board->StartGame();
  const auto before0 = Kinds(0), before1 = Kinds(1);
  Tap(T(0));
  EXPECT_FALSE(T(0)->isSelected) << "a tube still to fall is not picked up";
  // Nothing is selected at this point, so this tap must not turn into a move to the empty tube.
  Tap(T(2));
  world.Step(2.5f);
  EXPECT_EQ(Kinds(0), before0);
  EXPECT_EQ(Kinds(1), before1);
  EXPECT_EQ(T(2)->CurrentCubeCount(), 0);
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(T(t)->currentState, TubeState::Idle) << "tube " << t;
    for (size_t i = 0; i < T(t)->SpawnedCubes().size(); ++i) {
      // World positions are compared with the cell points as well, because a cube can be listed in
      // the right cell and still hang somewhere else.
      Vector3 at = T(t)->SpawnedCubes()[i]->transform().position();
      EXPECT_LT(Vector3::Distance(at, T(t)->GetCubePlacementPointWorld(static_cast<int>(i))), 1e-3f)
          << "tube " << t << " cube " << i;
    }
  }
  // Now the board takes taps as usual.
  Tap(T(0));
  EXPECT_TRUE(T(0)->isSelected);
}
