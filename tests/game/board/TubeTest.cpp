/*
 * Builds tubes from board templates in a stepped test world and checks their geometry, filling,
 * selection, completion and state changes against worked numbers. Tests act on a tube, step the
 * world, then read cubes, events or captured log lines. Timing matters: InitializeWithData and
 * RequestStateChange latch a state that the next update applies, while ForceStateChange, ResetTube
 * and CheckAndUpdateCompletion act at once. Block lists are written from the top cell down,
 * whereas spawnedCubes runs from the bottom up, so expected ids appear reversed.
 */
#include <gtest/gtest.h>

#include "BoardTemplates.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/NullAudioDevice.h"
#include "engine/Transform.h"
#include "game/board/GameLinks.h"
#include "game/board/Tube.h"
#include "platform/haptics/FakeHaptics.h"
#include "ui/SoundManager.h"

using namespace Korvane::Block;
using Engine::Color;
using Engine::Vector3;
using Korvane::Data::TubeData;

namespace {

// Wraps one tube's values in the list of shared records that InitializeWithData takes. 0 is an
// empty cell, so {1, 0, 2} becomes cube 2 at the bottom with cube 1 resting on it.
std::vector<std::shared_ptr<TubeData>> Record(std::vector<int> blocks) {
  return {std::make_shared<TubeData>(std::make_shared<std::vector<int>>(std::move(blocks)))};
}

// A null reference gets a placeholder text instead of being dereferenced, so a failed comparison
// still prints every cube in its place.
std::vector<std::string> Ids(const std::vector<Engine::Ref<Cube>>& cubes) {
  std::vector<std::string> ids;
  for (auto& c : cubes) ids.push_back(c ? c->GetCubeId() : "<none>");
  return ids;
}

// Compares with a tolerance, since positions come from float sums such as -2.1 + 1.4 * i.
// EXPECT_NEAR doesn't stop the test, so one failure reports each axis that is off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TubeTest : public ::testing::Test {
 protected:
  // Keeps log output off the console; LogCapture still receives the lines, which many checks below
  // depend on.
  void SetUp() override { Engine::Debug::SetConsole(false); }

  // Gives an initialised, empty and idle tube to tests that must set a mode, subscribe or watch
  // the fall before filling it.
  Tube& MakeTube(BoardTemplates::TubeOptions options = {}) {
    Engine::GameObject* obj = BoardTemplates::TubePrefab(options).Instantiate(world);
    Tube* tube = obj->GetComponent<Tube>();
    tube->Initialize();
    return *tube;
  }
  // Filled and through its opening fall.
  Tube& ReadyTube(std::vector<int> blocks) {
    Tube& tube = MakeTube();
    tube.InitializeWithData(Record(std::move(blocks)));
    // A fall takes 0.15 s per cube plus 1.15 s, so four cubes need 1.75 s and 2.5 s leaves the
    // tube idle with its cubes at rest. Stop earlier and the tube would still be preparing, when
    // it can't be selected.
    world.Step(2.5f);
    return tube;
  }
  // A loose cube, as one flying in from another tube.
  Cube& LooseCube(const std::string& id) {
    // The cube has no parent and is in no tube's list until AddCube takes it. The world holds it,
    // so the returned reference outlives this call.
    Cube* cube = BoardTemplates::CubePrefab().Instantiate(world)->GetComponent<Cube>();
    cube->SetCubeId(id);
    cube->Initialize();
    return *cube;
  }

  // gtest builds a new fixture for each test, so every test starts with a world of its own and no
  // tube carries over.
  Engine::TestWorld world;
};

}  // namespace

TEST_F(TubeTest, GeometryOfTheDefaultTube) {
  Tube& tube = MakeTube();
  // Moving the tube off the origin tells local from world results: cell 3 is at 2.1 locally but at
  // 3.1 in the world.
  tube.transform().localPosition = {2, 1, 0};
  EXPECT_FLOAT_EQ(tube.CurrentTubeHeight(), 6.0f);  // 1.4 x 4 + 0.2 + 0.2
  ExpectNear(tube.bottomPoint->localPosition, {0, -2.8f, 0});
  ASSERT_EQ(tube.CubePlacementPoints().size(), 4u);
  for (int i = 0; i < 4; ++i) ExpectNear(tube.GetCubePlacementPoint(i), {0, -2.1f + 1.4f * i, 0});
  ExpectNear(tube.GetCubePlacementPointWorld(3), {2, 3.1f, 0});
  EXPECT_EQ(tube.GetCubePlacementPoint(4), Vector3::zero());
  // Lines stand only between cells, so four cells give three lines.
  ASSERT_EQ(tube.spawnedLines.size(), 3u);
  EXPECT_EQ(tube.spawnedLines[0]->name, "Line_1");
  EXPECT_NEAR(tube.spawnedLines[2]->transform().localPosition.y, 1.4f, 1e-4f);
  // A contact point is the floor of its cell: two cells of 1.4 above -2.8 give 0.
  ExpectNear(tube.GetCubeContactPoint(2), {0, 0, 0});
  EXPECT_FLOAT_EQ(tube.tubeRenderer->size.x, 1.42f);
  EXPECT_FLOAT_EQ(tube.tubeRenderer->size.y, 6.0f);
  ASSERT_TRUE(tube.hitBox);
  EXPECT_FLOAT_EQ(tube.hitBox->size.x, 1.42f);
  EXPECT_FLOAT_EQ(tube.hitBox->size.y, 6.0f);
  // The box is 1.42 wide around x = 2, so its right edge is at 2.71: 2.7 hits and 2.8 misses.
  EXPECT_TRUE(tube.hitBox->OverlapPoint({2.7f, 3.9f}));
  EXPECT_FALSE(tube.hitBox->OverlapPoint({2.8f, 1.0f}));
  // Without a configuration the out point sits the default 1.0 above the top edge.
  ExpectNear(tube.GetOutTubeLocalPosition(), {0, 4, 0});
  ExpectNear(tube.GetOutTubePosition(), {2, 5, 0});
  ExpectNear(tube.GetBottomPointPosition(), {2, -1.8f, 0});
}

TEST_F(TubeTest, OutPointFollowsTheConfigurationForEveryTube) {
  auto config = std::make_shared<Korvane::Data::GameConfig>();
  // Both tubes read the configuration set by this scope. The delta set through one is stored there
  // and moves the out point of the other: 3.0 + 0.5 = 3.5.
  GameLinks::Scope links(nullptr, config);
  Tube& a = MakeTube();
  Tube& b = MakeTube();
  a.SetOutTubeDelta(0.5f);
  EXPECT_FLOAT_EQ(config->OutTubeDelta(), 0.5f);
  ExpectNear(b.GetOutTubeLocalPosition(), {0, 3.5f, 0});
}

TEST_F(TubeTest, CellLookupByWorldPosition) {
  Tube& tube = MakeTube();
  // With the tube at y = 10 its cells cover 7.2 to 12.8. A point 0.1 inside either end falls in
  // cell 0 or 3, and one 0.1 outside gives -1.
  tube.transform().localPosition = {0, 10, 0};
  EXPECT_EQ(tube.GetCellIndex({0, 10 - 2.7f, 0}), 0);
  EXPECT_EQ(tube.GetCellIndex({0, 10 + 2.7f, 0}), 3);
  EXPECT_EQ(tube.GetCellIndex({0, 10 - 2.9f, 0}), -1);
  EXPECT_EQ(tube.GetCellIndex({0, 10 + 2.9f, 0}), -1);
  // Indexes outside the tube count as occupied, so the -1 of a failed lookup doesn't read as a
  // free cell.
  EXPECT_TRUE(tube.IsCellOccupied(-1));
  EXPECT_TRUE(tube.IsCellOccupied(4));
  EXPECT_FALSE(tube.IsCellOccupied(0));
}

// One fill: blocks is the record from the top cell down, bottomFirst the ids expected in
// spawnedCubes, and topGroup the unbroken run of equal ids at the top.
struct FillCase {
  const char* name;
  std::vector<int> blocks;
  std::vector<std::string> bottomFirst;
  std::vector<std::string> topGroup;
};

class TubeFillTest : public TubeTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(TubeFillTest, CubesPackFromTheBottom) {
  const FillCase& c = GetParam();
  Tube& tube = MakeTube();
  tube.InitializeWithData(Record(c.blocks));
  world.Step(2.5f);
  EXPECT_EQ(Ids(tube.spawnedCubes), c.bottomFirst);
  EXPECT_EQ(Ids(tube.topGroupCubes), c.topGroup);
  // Cubes fill the cells from 0 without gaps, so the list index is also the cell index.
  for (int i = 0; i < tube.CurrentCubeCount(); ++i) {
    ExpectNear(tube.spawnedCubes[static_cast<size_t>(i)]->transform().position(), tube.GetCubePlacementPointWorld(i));
    // Base layers rise by three per cube, giving 2, 5, 8 and 11 in a full tube.
    EXPECT_EQ(tube.spawnedCubes[static_cast<size_t>(i)]->GetBaseLayerIndex(), 3 * i + 2);
    EXPECT_EQ(tube.spawnedCubes[static_cast<size_t>(i)]->gameObject().name,
              fmt::format("Cube_{0}_{1}", i, c.bottomFirst[static_cast<size_t>(i)]));
  }
  // A tube filled from level data shows no separator lines.
  EXPECT_TRUE(tube.spawnedLines.empty());
  EXPECT_EQ(tube.CurrentState(), TubeState::Idle);
}

// In the overflow case six values meet four cells: filling from the end of the record takes 3, 2,
// 1, 1 and leaves out 4 and 5. The two-digit case shows that an id is the whole number as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TubeFillTest,
    ::testing::Values(FillCase{"GapInTheMiddle", {1, 0, 2}, {"2", "1"}, {"1"}},
                      FillCase{"AllEmpty", {0, 0, 0, 0}, {}, {}},
                      FillCase{"TopRunOfTwo", {1, 1, 2, 2}, {"2", "2", "1", "1"}, {"1", "1"}},
                      FillCase{"OverflowDropsTheTopValues", {5, 4, 1, 1, 2, 3}, {"3", "2", "1", "1"}, {"1", "1"}},
                      FillCase{"TwoDigitKinds", {12, 0, 0, 7}, {"7", "12"}, {"12"}},
                      FillCase{"OneKindFull", {3, 3, 3, 3}, {"3", "3", "3", "3"}, {"3", "3", "3", "3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TubeTest, MissingRecordsAndTemplatesSpawnNothing) {
  Tube& tube = MakeTube();
  // A null record is passed over, and without a cube template even a valid record spawns nothing.
  // With no cube to wait for, the tube is idle two updates later.
  tube.InitializeWithData({nullptr});
  EXPECT_TRUE(tube.IsEmpty());
  tube.cubeTemplate = Engine::Prefab();
  tube.InitializeWithData(Record({1, 2}));
  EXPECT_TRUE(tube.IsEmpty());
  world.Frames(2);
  EXPECT_EQ(tube.CurrentState(), TubeState::Idle);
}

TEST_F(TubeTest, PreparingLastsForTheFallOfEveryCube) {
  Tube& tube = MakeTube();
  Engine::LogCapture log;
  int changes = 0;
  auto sub = tube.OnStateChanged.Subscribe([&](Tube&) { ++changes; });
  tube.InitializeWithData(Record({1, 2, 3, 1}));
  EXPECT_EQ(tube.CurrentState(), TubeState::Idle);  // latched until the next update
  world.Frames(1);
  EXPECT_EQ(tube.CurrentState(), TubeState::Preparing);
  // Every cube starts at the out-of-tube point.
  ExpectNear(tube.spawnedCubes[3]->transform().position(), tube.GetOutTubePosition());
  EXPECT_FALSE(tube.CanBeSelected());
  EXPECT_EQ(tube.GetSelectionStatusDescription(), "Cannot Select - Preparing");
  // Stops just short of the end of the fall; the next 0.15 s carries the total to 1.80 s.
  // Bracketing the end this way avoids depending on one exact frame.
  world.Step(1.65f);  // 4 x 0.15 + 1.15 = 1.75 s after entry
  EXPECT_EQ(tube.CurrentState(), TubeState::Preparing);
  EXPECT_FALSE(log.Contains("Preparation sequence completed"));
  world.Step(0.15f);
  EXPECT_EQ(tube.CurrentState(), TubeState::Idle);
  EXPECT_TRUE(tube.CanBeSelected());
  EXPECT_EQ(tube.GetSelectionStatusDescription(), "Available for Selection");
  EXPECT_TRUE(log.Contains("[TUBE DEBUG] Tube Tube: Preparation sequence completed, transitioning to Idle"));
  // One change into Preparing and one back to Idle. The listener was added before the fill, so it
  // sees both.
  EXPECT_EQ(changes, 2);
  for (int i = 0; i < 4; ++i)
    ExpectNear(tube.spawnedCubes[static_cast<size_t>(i)]->transform().position(), tube.GetCubePlacementPointWorld(i));
}

TEST_F(TubeTest, HiddenModeRevealsTheNextGroupWithAFade) {
  Tube& tube = MakeTube();
  // Writing the field only records the mode; the fill that follows applies it. On a tube already
  // filled, SetVisibilityMode is the call that updates the cubes.
  tube.visibilityMode = TubeVisibilityMode::Hidden;
  tube.InitializeWithData(Record({1, 1, 2, 3}));
  world.Step(2.5f);
  // From the bottom the ids are 3, 2, 1, 1. The two 1s form the top group and are shown, while the
  // cubes below carry a question mark.
  Cube& three = *tube.spawnedCubes[0];
  Cube& two = *tube.spawnedCubes[1];
  EXPECT_TRUE(three.IsQuestionActive());
  EXPECT_TRUE(two.IsQuestionActive());
  EXPECT_FALSE(tube.spawnedCubes[2]->IsQuestionActive());
  EXPECT_FALSE(tube.spawnedCubes[3]->IsQuestionActive());

  Cube& top = *tube.spawnedCubes[3];
  tube.RemoveCube(&top);
  // The other id-1 cube was showing already and stays uncovered.
  EXPECT_FALSE(tube.spawnedCubes[2]->IsQuestionActive());
  // With the last 1 gone, the 2 becomes the top group and its mark starts to fade. It is partly
  // clear after 0.15 s and gone by 0.4 s, while the 3 below stays covered.
  tube.RemoveCube(tube.spawnedCubes[2].get());
  EXPECT_EQ(Ids(tube.topGroupCubes), std::vector<std::string>{"2"});
  EXPECT_TRUE(two.IsQuestionActive());  // fading, not yet gone
  world.Step(0.15f);
  EXPECT_LT(two.questionRenderer->color.a, 1.0f);
  EXPECT_TRUE(two.IsQuestionActive());
  world.Step(0.25f);
  EXPECT_FALSE(two.IsQuestionActive());
  EXPECT_TRUE(three.IsQuestionActive());

  // Another kind on top covers the id-2 cube again at once.
  tube.AddCube(&LooseCube("4"));
  EXPECT_TRUE(two.IsQuestionActive());
  EXPECT_FLOAT_EQ(two.questionRenderer->color.a, 1.0f);
  EXPECT_FALSE(tube.spawnedCubes.back()->IsQuestionActive());
}

TEST_F(TubeTest, CoveringDuringTheRevealFadeKeepsTheMark) {
  Tube& tube = MakeTube();
  tube.visibilityMode = TubeVisibilityMode::Hidden;
  tube.InitializeWithData(Record({1, 2}));
  world.Step(2.5f);
  Cube& two = *tube.spawnedCubes[0];
  tube.RemoveCube(tube.spawnedCubes[1].get());
  world.Step(0.1f);
  // This cube arrives 0.1 s into the fade. Covering has to cancel the fade: if it ran on, it would
  // take the mark away within the next 0.5 s and show a cube that is no longer on top.
  tube.AddCube(&LooseCube("4"));
  world.Step(0.5f);
  EXPECT_TRUE(two.IsQuestionActive());
  EXPECT_FLOAT_EQ(two.questionRenderer->color.a, 1.0f);
}

TEST_F(TubeTest, VisibilityModeSwitchesApplyAtOnce) {
  Tube& tube = ReadyTube({1, 2, 3});
  tube.SetVisibilityMode(TubeVisibilityMode::Hidden);
  // There is no step between the call and this check, because a mode switch sets the marks without
  // the fade used after a removal.
  EXPECT_TRUE(tube.spawnedCubes[0]->IsQuestionActive());
  EXPECT_FALSE(tube.spawnedCubes[2]->IsQuestionActive());
  tube.ToggleVisibilityMode();
  EXPECT_FALSE(tube.IsHiddenMode());
  EXPECT_FALSE(tube.spawnedCubes[0]->IsQuestionActive());
}

TEST_F(TubeTest, SelectLiftsTheTopGroupAndDeselectLowersIt) {
  Tube& tube = ReadyTube({1, 1, 2});
  Engine::LogCapture log;
  int selected = 0, deselected = 0;
  auto s1 = tube.OnTubeSelected.Subscribe([&](Tube&) { ++selected; });
  auto s2 = tube.OnTubeDeselected.Subscribe([&](Tube&) { ++deselected; });
  // From the bottom the ids are 2, 1, 1, so index 2 is the top cube. Its rest height is the base
  // for the later checks: cube 1 rests one cell lower, at restY - 1.4, and cube 0 two cells lower.
  float restY = tube.spawnedCubes[2]->transform().localPosition.y;
  tube.Select();
  EXPECT_EQ(selected, 1);
  // The flag holds until the last cube of the group has finished its lift, then clears by itself
  // while the tube stays selected.
  EXPECT_TRUE(tube.IsElevating());
  EXPECT_FALSE(tube.CanBeSelected());
  EXPECT_FLOAT_EQ(tube.tubeRenderer->color.a, 0.8f);
  EXPECT_TRUE(tube.spawnedCubes[2]->bgLight->gameObject().activeSelf());
  world.Step(0.3f);
  EXPECT_FALSE(tube.IsElevating());
  EXPECT_TRUE(log.Contains("last cube elevation completed - setting isElevating to false"));
  EXPECT_NEAR(tube.spawnedCubes[2]->transform().localPosition.y, restY + 0.75f, 1e-4f);
  EXPECT_NEAR(tube.spawnedCubes[1]->transform().localPosition.y, restY - 1.4f + 0.75f, 1e-4f);
  EXPECT_NEAR(tube.spawnedCubes[0]->transform().localPosition.y, restY - 2.8f, 1e-4f);  // not in the group

  tube.Deselect();
  EXPECT_EQ(deselected, 1);
  // Deselect clears the flag in the call itself, though the cubes still need a step to sink back.
  EXPECT_FALSE(tube.IsElevating());
  EXPECT_FLOAT_EQ(tube.tubeRenderer->color.a, 1.0f);
  world.Step(0.3f);
  EXPECT_NEAR(tube.spawnedCubes[2]->transform().localPosition.y, restY, 1e-4f);
  EXPECT_FALSE(tube.spawnedCubes[2]->bgLight->gameObject().activeSelf());
}

// Select does nothing on a completed tube, a selected one or while the lift runs.
TEST_F(TubeTest, SelectIsRefusedWhenBusy) {
  struct Case {
    const char* name;
    std::function<void(Tube&)> arrange;
  };
  // Each case isolates one reason to refuse. The selected tube waits 0.5 s so that its lift is
  // over, and the lifting one has just the flag set, without a selection.
  std::vector<Case> cases = {
      {"Completed", [](Tube& t) { t.ForceStateChange(TubeState::Completed); }},
      {"Selected",
       [this](Tube& t) {
         t.Select();
         world.Step(0.5f);
       }},
      {"Lifting", [](Tube& t) { t.isElevating = true; }},
  };
  for (auto& c : cases) {
    Tube& tube = ReadyTube({2, 1});
    c.arrange(tube);
    bool wasSelected = tube.IsSelected();
    // Read after arrange, because a selected tube already holds its top cube 0.75 higher. The
    // listener is added late too, so the Select inside arrange isn't counted.
    Vector3 top = tube.spawnedCubes[1]->transform().localPosition;
    int raised = 0;
    auto sub = tube.OnTubeSelected.Subscribe([&](Tube&) { ++raised; });
    tube.Select();
    world.Step(0.5f);
    EXPECT_EQ(raised, 0) << c.name;
    EXPECT_EQ(tube.IsSelected(), wasSelected) << c.name;
    EXPECT_EQ(tube.spawnedCubes[1]->transform().localPosition, top) << c.name;
  }
}

TEST_F(TubeTest, EmptySelectedTubeStaysElevatingUntilDeselected) {
  Tube& tube = ReadyTube({0, 0, 0, 0});
  int raised = 0;
  auto sub = tube.OnTubeSelected.Subscribe([&](Tube&) { ++raised; });
  tube.Select();
  // The end of the last cube's lift is what clears the flag. An empty tube has no such cube, so
  // even a full second changes nothing and Deselect has to clear it.
  world.Step(1.0f);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(tube.IsElevating());
  EXPECT_EQ(tube.GetSelectionStatusDescription(), "Currently Selected");
  tube.Deselect();
  EXPECT_FALSE(tube.IsElevating());
  EXPECT_TRUE(tube.CanBeSelected());
}

TEST_F(TubeTest, DeselectAdvancedLowersTheCubesThatStay) {
  Tube& tube = ReadyTube({1, 1, 1, 2});
  // The three 1s sit at indexes 1 to 3. With 2 passed to DeselectAdvanced, index 1 is the cube
  // that stays, and it must return to this height read before the lift.
  float y2 = tube.spawnedCubes[1]->transform().localPosition.y;
  tube.Select();
  world.Step(0.3f);
  int deselected = 0;
  auto sub = tube.OnTubeDeselected.Subscribe([&](Tube&) { ++deselected; });
  tube.DeselectAdvanced(2);
  EXPECT_FALSE(tube.IsSelected());
  EXPECT_FALSE(tube.IsElevating());
  EXPECT_EQ(deselected, 1);
  world.Step(0.3f);
  EXPECT_NEAR(tube.spawnedCubes[1]->transform().localPosition.y, y2, 1e-4f);
}

TEST_F(TubeTest, AddCubeGoesOnTopUnlessFull) {
  Tube& tube = ReadyTube({2, 1});
  int added = 0;
  auto sub = tube.OnCubeAdded.Subscribe([&](Tube&, Cube&) { ++added; });
  Cube& cube = LooseCube("2");
  // Cell 2 is the first free one, so the cube goes there at once with base layer 3 * 2 + 2 = 8.
  // Its id matches the cube below, so the top group grows to two.
  tube.AddCube(&cube);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(tube.spawnedCubes.back().get(), &cube);
  EXPECT_EQ(cube.transform().parent(), tube.cubesParent.get());
  ExpectNear(cube.transform().position(), tube.GetCubePlacementPointWorld(2));
  EXPECT_EQ(Ids(tube.topGroupCubes), (std::vector<std::string>{"2", "2"}));
  EXPECT_EQ(cube.GetBaseLayerIndex(), 8);

  tube.AddCube(&LooseCube("3"));
  ASSERT_TRUE(tube.IsFull());
  Cube& extra = LooseCube("3");
  extra.transform().SetPosition({9, 9, 0});
  // A full tube refuses the cube without touching it: no event, no new parent, no move. The caller
  // still has to find it a place.
  tube.AddCube(&extra);
  EXPECT_EQ(tube.CurrentCubeCount(), 4);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(extra.transform().position(), Vector3(9, 9, 0));
  EXPECT_EQ(extra.transform().parent(), nullptr);
}

TEST_F(TubeTest, RemoveCubeIgnoresCubesOfOtherTubes) {
  Tube& a = ReadyTube({1, 2});
  Tube& b = ReadyTube({3});
  int removed = 0;
  auto sub = a.OnCubeRemoved.Subscribe([&](Tube&, Cube&) { ++removed; });
  // A cube from another tube and a null pointer are both ignored: the list keeps its two cubes and
  // no event is raised.
  a.RemoveCube(b.spawnedCubes[0].get());
  a.RemoveCube(nullptr);
  EXPECT_EQ(a.CurrentCubeCount(), 2);
  EXPECT_EQ(removed, 0);
  Cube* top = a.spawnedCubes[1].get();
  a.RemoveCube(top);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(Ids(a.spawnedCubes), std::vector<std::string>{"2"});
  EXPECT_TRUE(top->IsAlive());  // neither moved nor destroyed
}

TEST_F(TubeTest, TubeLogsItsCubesSelection) {
  Tube& tube = ReadyTube({4});
  Engine::LogCapture log;
  tube.spawnedCubes[0]->Select();
  tube.spawnedCubes[0]->Deselect();
  EXPECT_TRUE(log.Contains("Cube 4 selected in tube Tube"));
  EXPECT_TRUE(log.Contains("Cube 4 deselected in tube Tube"));
  // Once taken out, the tube no longer hears it.
  Cube* cube = tube.spawnedCubes[0].get();
  tube.RemoveCube(cube);
  // A second capture is needed because the first already holds the earlier selection lines.
  Engine::LogCapture after;
  cube->Select();
  EXPECT_FALSE(after.Contains("selected in tube"));
}

// One check after a fill: hidden selects the visibility mode, and complete is expected both as the
// return value and as the state afterwards.
struct CompletionCase {
  const char* name;
  std::vector<int> blocks;
  bool hidden;
  bool complete;
};

class TubeCompletionTest : public TubeTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(TubeCompletionTest, FullOfOneKindOnly) {
  const CompletionCase& c = GetParam();
  Tube& tube = MakeTube();
  if (c.hidden) tube.visibilityMode = TubeVisibilityMode::Hidden;
  tube.InitializeWithData(Record(c.blocks));
  world.Step(2.5f);
  EXPECT_EQ(tube.CheckAndUpdateCompletion(), c.complete);
  EXPECT_EQ(tube.IsCompleted(), c.complete);
}

// Completion needs a full tube and a single id. Three 2s fail on the count, an empty tube fails
// although no two cubes differ, and 1 beside 11 shows that ids are compared as whole text. Hidden
// mode makes no difference.
INSTANTIATE_TEST_SUITE_P(Cases, TubeCompletionTest,
                         ::testing::Values(CompletionCase{"TwoKinds", {1, 1, 1, 2}, false, false},
                                           CompletionCase{"Empty", {0, 0, 0, 0}, false, false},
                                           CompletionCase{"NotFull", {0, 2, 2, 2}, false, false},
                                           CompletionCase{"OneKind", {2, 2, 2, 2}, false, true},
                                           CompletionCase{"OneKindHidden", {2, 2, 2, 2}, true, true},
                                           CompletionCase{"SameDigitsOtherText", {1, 1, 1, 11}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TubeTest, CompletingPlaysItsEffects) {
  auto config = std::make_shared<Korvane::Data::GameConfig>();
  int effects = 0;
  // The callback runs for each instance, so effects counts how often the effect is spawned.
  config->SetTubeVfx(Engine::Prefab("Sparkle", [&](Engine::GameObject&) { ++effects; }));
  GameLinks::Scope links(nullptr, config);
  Tube& tube = ReadyTube({2, 2, 2, 2});
  Engine::GameObject& cap = *tube.cap;
  Vector3 capRest = cap.transform().localPosition;
  Engine::LogCapture log;
  int achieved = 0;
  auto sub = tube.OnCompletionAchieved.Subscribe([&](Tube&) { ++achieved; });

  // The state, event, icon, cap and effect are all in place when this call returns; just the
  // animations need the steps that follow.
  EXPECT_TRUE(tube.CheckAndUpdateCompletion());
  EXPECT_EQ(tube.CurrentState(), TubeState::Completed);
  EXPECT_EQ(achieved, 1);
  EXPECT_TRUE(
      log.Contains("[TUBE DEBUG] Tube Tube: Manual completion check - IsCompleted: True, State changed to: Completed"));
  EXPECT_TRUE(log.Contains("Cap animation started"));
  EXPECT_TRUE(tube.completeIcon->activeSelf());
  // On the lid, clear of the top cube.
  EXPECT_NEAR(tube.completeIcon->transform().position().y, cap.transform().position().y, 1e-4f);
  EXPECT_GT(tube.completeIcon->transform().position().y, tube.spawnedCubes.back()->transform().position().y + 0.5f);
  // The icon starts at zero scale and grows to 0.9 during the later steps.
  EXPECT_EQ(tube.completeIcon->transform().localScale, Vector3::zero());
  EXPECT_TRUE(cap.activeSelf());
  EXPECT_EQ(effects, 1);
  Engine::Transform* fx = tube.transform().Find("Sparkle");
  ASSERT_NE(fx, nullptr);
  ExpectNear(fx->position(), tube.GetBottomPointPosition());

  world.Step(0.35f);  // the cap is up in the air
  EXPECT_GT(cap.transform().localPosition.y, capRest.y + 0.5f);
  world.Step(1.0f);
  ExpectNear(cap.transform().localPosition, capRest);
  EXPECT_NEAR(cap.transform().localScale.x, 1.0f, 1e-4f);
  EXPECT_NEAR(tube.completeIcon->transform().localScale.x, 0.9f, 1e-4f);
  // The cubes keep their colours and are back at their size after their hop.
  for (auto& cube : tube.spawnedCubes) {
    EXPECT_EQ(cube->BodyRenderer()->color, Color::white());
    EXPECT_NEAR(cube->BodyRenderer()->transform().localScale.x, 1.0f, 1e-4f);
  }
  // This brings the time since completion to 2.35 s, past the life of the effect.
  world.Step(1.0f);
  EXPECT_EQ(tube.transform().Find("Sparkle"), nullptr);  // gone 2 s later

  // Final: no request leaves it, and a second check changes nothing.
  tube.RequestStateChange(TubeState::Idle);
  world.Frames(1);
  EXPECT_EQ(tube.CurrentState(), TubeState::Completed);
  Engine::LogCapture again;
  // The return value reports the state, not a change: it is true again while achieved stays at 1.
  // Code that needs the moment of completion has to use the event.
  EXPECT_TRUE(tube.CheckAndUpdateCompletion());
  EXPECT_TRUE(again.Contains("IsCompleted: True, CurrentState: Completed"));
  EXPECT_EQ(achieved, 1);
}

TEST_F(TubeTest, CompletingWithoutIconOrCapSkipsThoseSteps) {
  Engine::GameObject* obj = BoardTemplates::TubePrefab({false, false, true}).Instantiate(world);
  Tube& tube = *obj->GetComponent<Tube>();
  tube.Initialize();
  tube.InitializeWithData(Record({5, 5, 5, 5}));
  world.Step(2.5f);
  Engine::LogCapture log;
  // Icon and cap are optional parts. Without them the tube still reaches Completed and its cubes
  // stay white.
  EXPECT_TRUE(tube.CheckAndUpdateCompletion());
  EXPECT_TRUE(tube.IsCompleted());
  EXPECT_FALSE(log.Contains("Cap animation started"));
  world.Step(1.0f);
  EXPECT_EQ(tube.spawnedCubes[0]->BodyRenderer()->color, Color::white());  // dimming goes with the icon
}

TEST_F(TubeTest, LeavingCompletedRestoresTheLook) {
  Tube& tube = ReadyTube({2, 2, 2, 2});
  tube.CheckAndUpdateCompletion();
  world.Step(1.5f);
  // A request can't leave Completed, so the change is forced. The cap is hidden in the call, and
  // the later 0.5 s gives the cubes' colours time to settle before they are read.
  tube.ForceStateChange(TubeState::Idle);
  EXPECT_FALSE(tube.cap->activeSelf());
  world.Step(0.5f);
  EXPECT_EQ(tube.spawnedCubes[0]->BodyRenderer()->color, Color::white());
}

// Latched requests go through the transition table at the next update.
struct TransitionCase {
  TubeState from;
  TubeState to;
  // Expected from CanTransitionTo and also from what the next update does with the request.
  bool allowed;
};

class TubeTransitionTest : public TubeTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TubeTransitionTest, RequestFollowsTheTable) {
  const TransitionCase& c = GetParam();
  Tube& tube = MakeTube({false, false, false});
  if (c.from == TubeState::Preparing) {
    tube.InitializeWithData(Record({1, 2}));  // a tube is only kept preparing by its fall
  } else {
    // Forcing skips the table, so a starting state needs no legal path to it.
    tube.ForceStateChange(c.from);
  }
  world.Frames(1);
  // Guards the setup: had the tube already left its starting state, the checks below would say
  // nothing about this row.
  ASSERT_EQ(tube.CurrentState(), c.from);
  tube.RequestStateChange(c.to);
  EXPECT_EQ(tube.CanTransitionTo(c.to), c.allowed);
  world.Frames(1);
  EXPECT_EQ(tube.CurrentState(), c.allowed ? c.to : c.from);
  // The update clears the request whether it was taken or refused. The stored state falls back to
  // Idle, so Idle there doesn't mean that Idle was asked for; the flag tells.
  EXPECT_FALSE(tube.stateChangeRequested);
  EXPECT_EQ(tube.requestedState, TubeState::Idle);
}

// Without a name function gtest numbers the rows from 0, so inserting a row renames the cases
// after it.
INSTANTIATE_TEST_SUITE_P(Table, TubeTransitionTest,
                         ::testing::Values(TransitionCase{TubeState::Preparing, TubeState::Transferring, false},
                                           TransitionCase{TubeState::Preparing, TubeState::Completed, false},
                                           TransitionCase{TubeState::Idle, TubeState::Transferring, true},
                                           TransitionCase{TubeState::Idle, TubeState::Receiving, true},
                                           TransitionCase{TubeState::Idle, TubeState::Completed, true},
                                           TransitionCase{TubeState::Transferring, TubeState::Idle, true},
                                           TransitionCase{TubeState::Transferring, TubeState::Receiving, false},
                                           TransitionCase{TubeState::Receiving, TubeState::Completed, true},
                                           TransitionCase{TubeState::Receiving, TubeState::Preparing, false},
                                           TransitionCase{TubeState::Completed, TubeState::Idle, false}));

TEST_F(TubeTest, DroppedRequestIsNotKeptForLater) {
  Tube& tube = MakeTube();
  tube.InitializeWithData(Record({1, 2, 3, 1}));
  world.Frames(1);
  ASSERT_EQ(tube.CurrentState(), TubeState::Preparing);
  // Refused while the fall runs. Idle to Transferring is legal, so a request that was kept would
  // fire once the tube turned idle; the five extra updates at the end show that it doesn't.
  tube.RequestStateChange(TubeState::Transferring);
  world.Frames(1);
  EXPECT_EQ(tube.CurrentState(), TubeState::Preparing);
  world.Step(2.0f);
  EXPECT_EQ(tube.CurrentState(), TubeState::Idle);
  world.Frames(5);
  EXPECT_EQ(tube.CurrentState(), TubeState::Idle);
}

TEST_F(TubeTest, LastRequestBeforeTheUpdateWins) {
  Tube& tube = MakeTube();
  int started = 0, receiving = 0;
  auto s1 = tube.OnTransferStarted.Subscribe([&](Tube&) { ++started; });
  auto s2 = tube.OnReceivingStarted.Subscribe([&](Tube&) { ++receiving; });
  tube.RequestStateChange(TubeState::Transferring);
  // There is one slot for requests, so this overwrites the first. Transferring is not entered at
  // all, which is why its event stays silent and the previous state is Idle.
  tube.RequestStateChange(TubeState::Receiving);
  world.Frames(1);
  EXPECT_EQ(tube.CurrentState(), TubeState::Receiving);
  EXPECT_TRUE(tube.IsReceiving());
  EXPECT_FALSE(tube.IsTransferring());
  EXPECT_EQ(started, 0);
  EXPECT_EQ(receiving, 1);
  EXPECT_EQ(tube.PreviousState(), TubeState::Idle);
}

TEST_F(TubeTest, CompleteTransferAndReceivingReturnToIdle) {
  Tube& tube = MakeTube();
  int completed = 0;
  auto sub = tube.OnTransferCompleted.Subscribe([&](Tube&) { ++completed; });
  tube.CompleteTransfer();  // not transferring: nothing
  EXPECT_EQ(completed, 0);
  tube.ForceStateChange(TubeState::Transferring);
  // Non-zero values, so that the zeros read after the transfer prove a reset.
  tube.UpdateTransferProgress(2, 3);
  // Raises the event during the call, while the return to Idle is checked after the next update.
  tube.CompleteTransfer();
  EXPECT_EQ(completed, 1);
  world.Frames(1);
  EXPECT_EQ(tube.CurrentState(), TubeState::Idle);
  EXPECT_EQ(tube.transferProgress, 0);
  EXPECT_EQ(tube.totalTransferAmount, 0);

  int received = 0;
  auto sub2 = tube.OnReceivingCompleted.Subscribe([&](Tube&) { ++received; });
  tube.ForceStateChange(TubeState::Receiving);
  tube.CompleteReceiving();
  world.Frames(1);
  EXPECT_EQ(received, 1);
  EXPECT_EQ(tube.CurrentState(), TubeState::Idle);
}

TEST_F(TubeTest, ResetEmptiesTheTubeAndGoesIdleAtOnce) {
  Tube& tube = ReadyTube({2, 2, 2, 2});
  tube.CheckAndUpdateCompletion();
  // Held before the reset, which empties spawnedCubes. The reference turns false once the cube is
  // destroyed, hence the frame before the last check.
  Engine::Ref<Cube> cube = tube.spawnedCubes[0];
  Engine::LogCapture log;
  // Leaves Completed without waiting for an update, which a request through the table could not
  // do.
  tube.ResetTube();
  EXPECT_EQ(tube.CurrentState(), TubeState::Idle);
  EXPECT_TRUE(tube.IsEmpty());
  EXPECT_FALSE(tube.cap->activeSelf());
  EXPECT_TRUE(log.Contains("[TUBE DEBUG] Tube Tube reset to idle state"));
  world.Frames(1);
  EXPECT_FALSE(cube);
}

TEST_F(TubeTest, SetPositionPutsTheBottomPointThere) {
  Tube& tube = MakeTube();
  // A quarter turn swings the 2.8 offset of the bottom point from the y axis to the x axis, so the
  // result is right only if SetPosition takes the rotation into account.
  tube.transform().SetRotation(Engine::Quaternion::Euler(0, 0, 90));
  tube.SetPosition({3, 4, 0});
  ExpectNear(tube.GetBottomPointPosition(), {3, 4, 0});
}

TEST_F(TubeTest, SetVolumeResizesTheTube) {
  Tube& tube = MakeTube();
  // A volume of 0 is ignored and the tube keeps its four cells.
  tube.SetVolume(0);
  EXPECT_EQ(tube.Volume(), 4);
  // Five cells give 1.4 * 5 + 0.4 = 7.4. Points, lines, sprite and hit box must all follow, or
  // hits and placement would no longer match the drawn tube.
  tube.SetVolume(5);
  EXPECT_FLOAT_EQ(tube.CurrentTubeHeight(), 7.4f);
  EXPECT_EQ(tube.CubePlacementPoints().size(), 5u);
  EXPECT_EQ(tube.spawnedLines.size(), 4u);
  EXPECT_FLOAT_EQ(tube.tubeRenderer->size.y, 7.4f);
  EXPECT_FLOAT_EQ(tube.hitBox->size.y, 7.4f);
  // Cell 0 still sits on the body's bottom edge.
  EXPECT_NEAR(tube.GetCubePlacementPoint(0).y, -3.7f + 0.2f + 0.7f, 1e-4f);
}

TEST_F(TubeTest, PlacementQueries) {
  Tube& tube = ReadyTube({1, 2});
  EXPECT_EQ(tube.GetAvailablePlacementCount(), 2);
  EXPECT_TRUE(tube.HasAvailablePlacements());
  EXPECT_EQ(tube.GetNextAvailablePlacementIndex(), 2);
  ExpectNear(tube.GetNextAvailablePlacementPoint(), tube.GetCubePlacementPoint(2));
  EXPECT_EQ(tube.GetAvailablePlacementPoints().size(), 2u);
  EXPECT_FALSE(tube.IsPlacementPointAvailable(1));
  EXPECT_TRUE(tube.IsPlacementPointAvailable(3));
  // Cell 4 doesn't exist, so it isn't available, just as IsCellOccupied calls it occupied.
  EXPECT_FALSE(tube.IsPlacementPointAvailable(4));
  EXPECT_TRUE(tube.IsCellOccupied(1));
  EXPECT_FALSE(tube.IsCellOccupied(2));
  tube.AddCube(&LooseCube("1"));
  tube.AddCube(&LooseCube("1"));
  // A full tube gives -1 here and the zero vector as a point. Zero can also be a real position, so
  // the index is the one to test.
  EXPECT_EQ(tube.GetNextAvailablePlacementIndex(), -1);
  EXPECT_EQ(tube.GetNextAvailablePlacementPointWorld(), Vector3::zero());
}

TEST_F(TubeTest, DestroyedTubeStopsListeningToItsCubes) {
  Tube& tube = ReadyTube({3});
  Engine::Ref<Cube> cube = tube.spawnedCubes[0];
  cube->transform().SetParent(nullptr);  // as the board does when a cube moves on
  world.DestroyImmediate(tube.gameObject());
  Engine::LogCapture log;
  // The check means something only if the cube outlived the tube, and detaching it from its parent
  // is what kept it alive. A subscription left behind would make the next Select call into a
  // destroyed tube.
  ASSERT_TRUE(cube);
  cube->Select();
  EXPECT_FALSE(log.Contains("selected in tube"));
}

TEST_F(TubeTest, InitializeRunsOnceAndAnnouncesIt) {
  Engine::GameObject* obj = BoardTemplates::TubePrefab().Instantiate(world);
  Tube& tube = *obj->GetComponent<Tube>();
  int announced = 0;
  // Added before the first Initialize, which is why this test doesn't use MakeTube.
  auto sub = tube.OnTubeInitialized.Subscribe([&](Tube&) { ++announced; });
  tube.Initialize();
  tube.Initialize();
  EXPECT_EQ(announced, 1);
  EXPECT_TRUE(tube.IsInitialized());
  EXPECT_FALSE(tube.completeIcon->activeSelf());
  EXPECT_EQ(tube.linesParent->childCount(), 3 + 3);  // the first set goes at the end of the frame
  world.Frames(1);
  EXPECT_EQ(tube.linesParent->childCount(), 3);
}

// The top group is worked out from heights: a cube still flying out above the tube counts as
// its highest cube.
TEST_F(TubeTest, TopGroupFollowsPositionsNotListOrder) {
  Tube& tube = ReadyTube({1, 2});
  Cube& bottom = *tube.spawnedCubes[0];
  // By list order the 1 at index 1 would be on top. The out point lies 1.0 above the tube's upper
  // edge, so this cube becomes the highest and its id 2 makes up the group alone.
  bottom.transform().SetPosition(tube.GetOutTubePosition());
  tube.IdentifyTopGroup(false);
  EXPECT_EQ(Ids(tube.topGroupCubes), std::vector<std::string>{"2"});
}

TEST_F(TubeTest, FallAndCompletionReachTheSoundManagerAndHaptics) {
  Engine::NullAudioDevice audio;
  Engine::AudioDevice::SetCurrent(&audio);
  Platform::Haptics::FakeHaptics haptics;
  auto clip = [](const char* name) {
    auto c = std::make_shared<Engine::AudioClip>(name, 1000, 1);
    c->samples.assign(100, 1);
    return c;
  };
  auto& soundObj = world.CreateGameObject("SoundManager");
  {
    Engine::World::BuildScope scope(world);
    auto& sound = soundObj.AddComponent<Korvane::Managers::SoundManager>();
    sound.moveBallClip = clip("move");
    sound.finishTubeClip = clip("finish");
  }
  world.Frames(1);
  // Counts the device's voices by clip name, which tells the fall sound from the finish sound.
  auto played = [&](const std::string& name) {
    int n = 0;
    for (auto& [id, v] : audio.voices) n += v.clip->name == name ? 1 : 0;
    return n;
  };
  Tube& tube = MakeTube();
  tube.InitializeWithData(Record({2, 2, 2, 2}));
  world.Step(2.5f);
  // Four cubes fall, but the whole fill starts one sound and no haptic impact; the impact belongs
  // to completion.
  EXPECT_EQ(played("move"), 1);
  EXPECT_TRUE(haptics.impacts.empty());
  tube.CheckAndUpdateCompletion();
  EXPECT_EQ(played("finish"), 1);
  EXPECT_EQ(haptics.impacts, std::vector<Platform::Haptics::Impact>{Platform::Haptics::Impact::Medium});
  // The manager goes while its device is still current, and the device is unset before audio
  // leaves scope. The world outlives this function's locals, so skipping this would leave the
  // manager and the current device pointing at a dead object.
  world.DestroyImmediate(soundObj);
  Engine::AudioDevice::SetCurrent(nullptr);
}

TEST_F(TubeTest, RefillingRestartsTheFall) {
  Tube& tube = MakeTube();
  tube.InitializeWithData(Record({1, 2, 3, 1}));
  world.Frames(1);
  // Breaks off the first fall, 1.75 s long, after 1.0 s. Were its end still pending, it would turn
  // the tube idle 0.75 s into the second fall, which needs 1.30 s of its own.
  world.Step(1.0f);
  tube.ResetTube();
  tube.InitializeWithData(Record({4}));
  world.Frames(1);
  ASSERT_EQ(tube.CurrentState(), TubeState::Preparing);
  world.Step(1.0f);  // the first fall would have ended by now
  EXPECT_EQ(tube.CurrentState(), TubeState::Preparing);
  world.Step(0.4f);  // 0.15 + 1.15 s for one cube
  EXPECT_EQ(tube.CurrentState(), TubeState::Idle);
}
