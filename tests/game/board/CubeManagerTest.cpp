/*
 * Runs a CubeManager on a floor of box-shaped cubes, with fed mouse and key input and a stepped
 * clock. A test makes its cubes first and the manager second, because the manager collects the
 * cubes it finds at its start. Presses pick a cube, drags move it where the bounds and the other
 * cubes allow, and the keys sort or scatter; the checks read positions, events and the captured
 * log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "game/board/CubeManager.h"

using namespace Engine;
using Korvane::Block::Cube;
using Korvane::Block::CubeManager;

namespace {

// A floor seen from straight above: x to the right, z up the screen, 50 pixels a unit.
class CubeManagerTest : public ::testing::Test {
 protected:
  // The camera is turned 90 degrees to look down. A size of 10 shows 20 units over 1000 pixels, so
  // the whole area from -10 to 10 that the tests use is on screen.
  void SetUp() override {
    world.screenWidth = 1000;
    world.screenHeight = 1000;
    auto& cam = world.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 20, 0};
    cam.transform().localRotation = Quaternion::Euler(90, 0, 0);
    camera = &cam.AddComponent<Camera>();
    camera->orthographicSize = 10;
    camera->SetAspect(1);
  }

  Cube& MakeCube(const std::string& name, Vector3 at, int layer = 0) {
    auto& obj = world.CreateGameObject(name);
    obj.layer = layer;
    obj.transform().localPosition = at;
    // The collider gives the cube its extent for picking and for the clearance checks.
    obj.AddComponent<BoxCollider>();
    return obj.AddComponent<Cube>();
  }

  // Call this after making the cubes. The one frame lets the manager start and collect them; a
  // cube made later has to be added with AddCube.
  CubeManager& MakeManager() {
    manager = &world.CreateGameObject("CubeManager").AddComponent<CubeManager>();
    world.Frames(1);
    return *manager;
  }

  void PointAt(Vector3 floorPoint) {
    Vector3 s = camera->WorldToScreenPoint(floorPoint);
    world.input().FeedMousePosition({s.x, s.y});
  }
  // Leaves the button down, so that a drag can follow. A test that wants a plain click has to
  // release it itself.
  void Press(Vector3 at) {
    PointAt(at);
    world.input().FeedMouseButton(0, true);
    world.Frames(1);
  }
  // Holds the button while the pointer moves, then lets go once the cube has had time to move.
  void DragTo(Vector3 at) {
    PointAt(at);
    // The pointer has to be seen at its new place while the button is still down; releasing in the
    // same frame would end the drag before it moved anything.
    world.Frames(1);
    world.input().FeedMouseButton(0, false);
    world.Step(5);
  }
  void Key(Engine::Key k) {
    world.input().FeedKey(k, true);
    world.Frames(1);
    world.input().FeedKey(k, false);
  }

  TestWorld world;
  Camera* camera = nullptr;
  CubeManager* manager = nullptr;
  LogCapture log;
};

TEST_F(CubeManagerTest, SpaceLinesTheCubesUpByXTwoUnitsApartAroundZero) {
  Cube& a = MakeCube("a", {3, 0.5f, 4});
  Cube& b = MakeCube("b", {-1, 0.5f, -2});
  Cube& c = MakeCube("c", {7, 0.5f, 1});
  Cube& d = MakeCube("d", {0, 0.5f, 6});
  CubeManager& m = MakeManager();
  std::vector<std::string> sorted;
  auto sub = m.OnCubesSorted.Subscribe([&](const std::vector<Cube*>& cubes) {
    for (Cube* cube : cubes) sorted.push_back(cube->name());
  });
  Key(Key::Space);
  world.Step(5);
  EXPECT_EQ(sorted, (std::vector<std::string>{"b", "d", "a", "c"}));
  // By x the order is b (-1), d (0), a (3), c (7). Four places two units apart around zero are -3,
  // -1, 1 and 3, and the old z values are dropped.
  const std::pair<Cube*, float> expected[] = {{&b, -3}, {&d, -1}, {&a, 1}, {&c, 3}};
  for (auto [cube, x] : expected) {
    Vector3 p = cube->transform().position();
    EXPECT_NEAR(p.x, x, 1e-4f) << cube->name();
    EXPECT_NEAR(p.y, 0.5f, 1e-4f) << "height is kept";
    EXPECT_NEAR(p.z, 0, 1e-4f);
  }
}

TEST_F(CubeManagerTest, SortingNothingRaisesNothing) {
  CubeManager& m = MakeManager();
  int raised = 0;
  auto sub = m.OnCubesSorted.Subscribe([&](const std::vector<Cube*>&) { ++raised; });
  m.SortCubes();
  EXPECT_EQ(raised, 0);
}

TEST_F(CubeManagerTest, PressOnACubePicksItAndDragMovesItOverTheFloor) {
  Cube& a = MakeCube("a", {0, 0, 0});
  CubeManager& m = MakeManager();
  int selectedEvents = 0;
  auto sub = m.OnCubeSelected.Subscribe([&](Cube& c) { selectedEvents += &c == &a; });
  Press({0, 0, 0});
  EXPECT_EQ(m.GetSelectedCube(), &a);
  EXPECT_TRUE(m.isDragging);
  EXPECT_EQ(selectedEvents, 1);
  EXPECT_FALSE(a.isSelected) << "the manager does not light the cube up itself";
  DragTo({4, 0, -3});
  Vector3 p = a.transform().position();
  // The target passes through screen coordinates and back, so a small tolerance is allowed.
  EXPECT_NEAR(p.x, 4, 0.05f);
  EXPECT_NEAR(p.z, -3, 0.05f);
  EXPECT_FALSE(m.isDragging) << "released";
}

struct BlockedDrag {
  const char* what;
  Vector3 target;
};

class CubeManagerBlockedDragTest : public CubeManagerTest, public ::testing::WithParamInterface<BlockedDrag> {};

TEST_P(CubeManagerBlockedDragTest, LeavesTheCubeWhereItIs) {
  Cube& a = MakeCube("a", {0, 0, 0});
  MakeCube("other", {5, 0, 0});
  MakeManager();
  Press({0, 0, 0});
  // The press has picked the cube, so it is the target alone that keeps it from moving.
  DragTo(GetParam().target);
  Vector3 p = a.transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4f) << GetParam().what;
  EXPECT_NEAR(p.z, 0, 1e-4f) << GetParam().what;
}

// The other cube's box reaches from 4.5 to 5.5 in x, so 4.1 leaves a gap of 0.4. The last two
// targets lie half a unit outside the area.
INSTANTIATE_TEST_SUITE_P(Drags, CubeManagerBlockedDragTest,
                         ::testing::Values(BlockedDrag{"onto the other cube", {5, 0, 0}},
                                           BlockedDrag{"0.4 from the other cube's side", {4.1f, 0, 0}},
                                           BlockedDrag{"past +10 in x", {10.5f, 0, 0}},
                                           BlockedDrag{"past -10 in z", {0, 0, -10.5f}}));

struct PlaceCase {
  Vector3 position;
  bool valid;
};

class CubeManagerPositionTest : public CubeManagerTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(CubeManagerPositionTest, BoundsAndClearance) {
  Cube& picked = MakeCube("picked", {-5, 0, -5});
  MakeCube("other", {2, 0, 0});
  MakeCube("elsewhere", {0, 0, 5}, /*layer=*/3);  // not in the mask: never in the way
  CubeManager& m = MakeManager();
  // The cube has to be picked first, because the picked one is left out of the clearance check;
  // its own place would otherwise count as taken.
  m.SelectCube(&picked);
  Vector3 p = GetParam().position;
  EXPECT_EQ(m.IsValidPosition(p), GetParam().valid) << p.x << ", " << p.y << ", " << p.z;
}

// The bounds are inclusive: 10 is valid and 10.01 is not. The other box ends at 2.5, so 2.9 is too
// close and 3.1 is far enough.
INSTANTIATE_TEST_SUITE_P(Positions, CubeManagerPositionTest,
                         ::testing::Values(PlaceCase{{10, 0, -10}, true}, PlaceCase{{10.01f, 0, 0}, false},
                                           PlaceCase{{0, 0, -10.01f}, false}, PlaceCase{{-10.5f, 0, 3}, false},
                                           PlaceCase{{2.9f, 0, 0}, false},  // 0.4 from the box's side
                                           PlaceCase{{3.1f, 0, 0}, true},   // 0.6 from it
                                           PlaceCase{{-5, 0, -5}, true},    // the picked cube itself
                                           PlaceCase{{0, 0, 5}, true}));

TEST_F(CubeManagerTest, PressOnEmptySpaceDeselectsAndForgetsThePickedCube) {
  Cube& a = MakeCube("a", {0, 0, 0});
  CubeManager& m = MakeManager();
  Press({0, 0, 0});
  world.input().FeedMouseButton(0, false);
  world.Frames(1);
  // The manager does not light up a picked cube itself, so the flag is set by hand to show that
  // deselecting clears it.
  a.Select();  // lit up by someone else meanwhile
  Press({6, 0, 6});
  EXPECT_EQ(m.GetSelectedCube(), nullptr);
  EXPECT_FALSE(m.IsCubeSelected(&a));
  EXPECT_FALSE(a.isSelected);
  EXPECT_TRUE(log.Contains("Cube deselected: a"));
}

TEST_F(CubeManagerTest, PickingAnotherCubeDeselectsThePreviousOne) {
  Cube& a = MakeCube("a", {0, 0, 0});
  Cube& b = MakeCube("b", {3, 0, 0});
  CubeManager& m = MakeManager();
  m.SelectCube(&a);
  a.Select();
  m.SelectCube(&b);
  EXPECT_FALSE(a.isSelected);
  EXPECT_TRUE(m.IsCubeSelected(&b));
  EXPECT_FALSE(m.IsCubeSelected(&a));
}

TEST_F(CubeManagerTest, RScattersWithinEightAtTheSameHeight) {
  // A fixed seed makes the scattered positions the same in every run.
  world.random().InitState(7);
  std::vector<Cube*> cubes;
  // The cubes share x and z but differ in height, so a height that was lost or swapped would show.
  for (int i = 0; i < 6; ++i) cubes.push_back(&MakeCube("c" + std::to_string(i), {0, 0.25f * i, 0}));
  MakeManager();
  Key(Key::R);
  world.Step(8);
  int moved = 0;
  for (int i = 0; i < 6; ++i) {
    Vector3 p = cubes[static_cast<size_t>(i)]->transform().position();
    EXPECT_GE(p.x, -8);
    EXPECT_LE(p.x, 8);
    EXPECT_GE(p.z, -8);
    EXPECT_LE(p.z, 8);
    EXPECT_NEAR(p.y, 0.25f * i, 1e-4f);
    // Everything starts at x = 0 and z = 0, so either one being different proves a move.
    moved += (p.x != 0 || p.z != 0);
  }
  EXPECT_EQ(moved, 6);
}

TEST_F(CubeManagerTest, AddRemoveAndDestroyKeepTheHandlersRight) {
  Cube& a = MakeCube("a", {0, 0, 0});
  CubeManager& m = MakeManager();
  Cube& late = MakeCube("late", {4, 0, 0});
  EXPECT_EQ(m.GetAllCubes().size(), 1u) << "cubes made after the start are not picked up by themselves";
  m.AddCube(&late);
  m.AddCube(&late);
  EXPECT_EQ(m.GetAllCubes(), (std::vector<Cube*>{&a, &late}));
  // Selecting the cube directly goes through its own event. A second subscription from the
  // repeated AddCube would log the line twice.
  late.Select();
  EXPECT_EQ(log.Count("Cube selected: late"), 1u) << "one handler, however often it was added";

  m.SelectCube(&late);
  m.RemoveCube(&late);
  EXPECT_EQ(m.GetSelectedCube(), nullptr);
  EXPECT_EQ(late.OnCubeSelected.Count(), 0u);
  // The manager no longer listens to the removed cube, so this leaves no line in the log.
  late.Deselect();
  EXPECT_FALSE(log.Contains("Cube deselected: late"));

  // The cube outlives the manager here, so handlers left on it would call into a destroyed object.
  world.DestroyImmediate(m.gameObject());
  EXPECT_EQ(a.OnCubeSelected.Count(), 0u);
  EXPECT_EQ(a.OnCubeDeselected.Count(), 0u);
  EXPECT_EQ(a.OnCubeMoved.Count(), 0u);
}

TEST_F(CubeManagerTest, MovesAreLoggedWithTheirEndPosition) {
  Cube& a = MakeCube("a", {0, 0, 0});
  CubeManager& m = MakeManager();
  // A single cube is sorted to x = 0, where it already stands, and the move is still reported with
  // its end position.
  m.SortCubes();
  world.Step(1);
  (void)a;
  EXPECT_TRUE(log.Contains("Cube moved: a to (0.00, 0.00, 0.00)")) << log.Joined();
}

}  // namespace
