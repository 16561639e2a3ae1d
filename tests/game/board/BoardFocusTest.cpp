// The board without a mouse: the focus walks the tubes as they stand, changes rows, hands a move
// off the board to the screen's buttons, and taps exactly as a finger would; the tutorial speaks
// of the input in use.

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "engine/ui/EventSystem.h"
#include "game/board/BoardFocus.h"
#include "game/board/TutorialWords.h"

using namespace BoardFixture;
using Engine::MoveDirection;
using Korvane::Block::Tube;
using Korvane::Managers::BoardFocus;

namespace {

class BoardFocusTest : public Board {
 protected:
  BoardFocus* focus = nullptr;
  void SetUp() override {
    Board::SetUp();
    world.CreateGameObject("EventSystem").AddComponent<Engine::EventSystem>();
    focus = &world.CreateGameObject("boardFocus").AddComponent<BoardFocus>();
    focus->board = *board;
  }
  // Five tubes: three in the upper row, two in the lower.
  void PlayTwoRows() { Play({{1, 1, 2, 2}, {2, 2, 1, 1}, {0, 0, 0, 0}, {3, 3, 3, 0}, {0, 0, 0, 3}}); }
};

TEST_F(BoardFocusTest, StepsOverTheTubesAsTheyStandAndChangesRows) {
  EXPECT_FALSE(focus->IsSelectable());  // no board yet
  PlayTwoRows();
  ASSERT_TRUE(focus->IsSelectable());
  auto rows = focus->Rows();
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 3u);
  ASSERT_EQ(rows[1].size(), 2u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(focus->TubeInReadingOrder(i), T(i)) << i;
  EXPECT_EQ(focus->TubeInReadingOrder(5), nullptr);
  EXPECT_EQ(focus->FocusedTube(), T(0));
  // Right walks on across the end of the upper row into the lower one, and stops at the last.
  std::vector<Tube*> seen;
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(focus->OnMove(MoveDirection::Right));
    seen.push_back(focus->FocusedTube());
  }
  EXPECT_EQ(seen, (std::vector<Tube*>{T(1), T(2), T(3), T(4), T(4)}));
  // Up from the lower row goes to the nearest tube above; up again leaves the board.
  EXPECT_TRUE(focus->OnMove(MoveDirection::Up));
  EXPECT_EQ(focus->FocusedTube(), T(2));
  EXPECT_FALSE(focus->OnMove(MoveDirection::Up));
  EXPECT_TRUE(focus->OnMove(MoveDirection::Left));
  EXPECT_EQ(focus->FocusedTube(), T(1));
  EXPECT_TRUE(focus->OnMove(MoveDirection::Down));
  Tube* below = focus->FocusedTube();
  EXPECT_TRUE(below == T(3) || below == T(4));
  EXPECT_FALSE(focus->OnMove(MoveDirection::Down));
}

TEST_F(BoardFocusTest, ItsRingGoesRoundTheTubeOnTheScreen) {
  PlayTwoRows();
  focus->FocusTube(T(4));
  Engine::Rect r = focus->FocusRect();
  Engine::Vector2 c = T(4)->hitBox->worldCenter();
  Engine::Vector3 at = camera->WorldToScreenPoint({c.x, c.y, 0});
  EXPECT_GT(r.width, 10);
  EXPECT_GT(r.height, r.width);  // an upright tube
  EXPECT_TRUE(r.Contains({at.x, at.y}));
  Engine::Vector2 beside = T(3)->hitBox->worldCenter();
  Engine::Vector3 besideAt = camera->WorldToScreenPoint({beside.x, beside.y, 0});
  EXPECT_FALSE(r.Contains({besideAt.x, besideAt.y}));
}

TEST_F(BoardFocusTest, SubmitTapsAsAFingerWould) {
  PlayTwoRows();
  // Tube 0 onto the empty tube 2: as with taps, the group lifts and then lands.
  focus->OnSubmit();
  EXPECT_EQ(board->FirstSelectedTube(), T(0));
  focus->FocusTube(T(2));
  focus->OnSubmit();
  EXPECT_EQ(board->FirstSelectedTube(), nullptr);
  world.Step(1.5f);
  EXPECT_EQ(Kinds(2), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(board->MoveCount(), 1);
  // A tube added later is reached where it stands, and a cleared board takes no focus.
  board->ClearBoard();
  EXPECT_FALSE(focus->IsSelectable());
  EXPECT_EQ(focus->FocusedTube(), nullptr);
  focus->OnSubmit();  // nothing to tap: nothing happens
}

TEST_F(BoardFocusTest, TheEventSystemStartsTheFocusOnTheBoard) {
  PlayTwoRows();
  auto* es = Engine::EventSystem::current();
  world.input().FeedKey(Engine::Key::RightArrow, true);
  world.Frames(1);
  world.input().FeedKey(Engine::Key::RightArrow, false);
  world.Frames(1);
  ASSERT_EQ(es->selectedGameObject(), &focus->gameObject());
  EXPECT_EQ(es->VisibleFocus(), focus);
  world.input().FeedKey(Engine::Key::RightArrow, true);
  world.Frames(1);
  world.input().FeedKey(Engine::Key::RightArrow, false);
  world.input().FeedKey(Engine::Key::Space, true);
  world.Frames(1);
  EXPECT_EQ(board->FirstSelectedTube(), T(1));
}

struct WordsCase {
  const char* name;
  Engine::InputDevice device;
  const char* select;
  const char* drop;
};

class TutorialWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(TutorialWordsTest, FollowTheInputInUse) {
  const WordsCase& c = GetParam();
  Engine::TestWorld world;
  auto& in = world.input();
  switch (c.device) {
    case Engine::InputDevice::Mouse:
      in.FeedMouseButton(0, true);
      break;
    case Engine::InputDevice::Touch:
      in.FeedMouseButton(0, true, true);
      break;
    case Engine::InputDevice::Keyboard:
      in.FeedKey(Engine::Key::Return, true);
      break;
    case Engine::InputDevice::Gamepad:
      in.FeedPadButton(Engine::PadButton::A, true);
      break;
  }
  EXPECT_EQ(Korvane::Managers::TutorialWords("Click To Select The Block"), c.select);
  EXPECT_EQ(Korvane::Managers::TutorialWords("Click To Drop The Block"), c.drop);
  // A message that does not start with the verb stays as it is.
  EXPECT_EQ(Korvane::Managers::TutorialWords("Only Same Color Block Can Be Placed On Top Of Each Other"),
            "Only Same Color Block Can Be Placed On Top Of Each Other");
}

INSTANTIATE_TEST_SUITE_P(
    Devices, TutorialWordsTest,
    ::testing::Values(
        WordsCase{"mouse", Engine::InputDevice::Mouse, "Click To Select The Block", "Click To Drop The Block"},
        WordsCase{"touch", Engine::InputDevice::Touch, "Tap To Select The Block", "Tap To Drop The Block"},
        WordsCase{"keys", Engine::InputDevice::Keyboard, "Press Space To Select The Block",
                  "Press Space To Drop The Block"},
        WordsCase{"pad", Engine::InputDevice::Gamepad, "Press A To Select The Block", "Press A To Drop The Block"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
