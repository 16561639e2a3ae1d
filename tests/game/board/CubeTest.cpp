/*
 * Builds one cube per test in a simulated world, drives it through its own calls and checks the
 * resulting sprites, colours, transforms, events and callbacks. MakeCube sets the id and then
 * initialises, so a test that needs configuration opens its GameLinks::Scope first. Animated
 * behaviour is sampled by stepping the world past chosen moments, while changes expected to be
 * immediate are checked with no step in between.
 */
#include <gtest/gtest.h>

#include "BoardTemplates.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Transform.h"
#include "game/board/Cube.h"
#include "game/board/GameLinks.h"

using namespace Korvane::Block;
using Engine::Color;
using Engine::Vector3;

namespace {

class CubeTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Debug::SetConsole(false); }

  // The cube belongs to the fixture's world, so the reference is good only while the test runs.
  // The id goes in before Initialize, so the starting look is already that of the requested entry.
  Cube& MakeCube(const std::string& id = "1", Engine::Prefab prefab = BoardTemplates::CubePrefab()) {
    Engine::GameObject* obj = prefab.Instantiate(world);
    Cube* cube = obj->GetComponent<Cube>();
    cube->SetCubeId(id);
    cube->Initialize();
    return *cube;
  }
  // An unset reference counts as inactive, so a false result does not prove that the part exists.
  static bool Active(const Engine::Ref<Engine::Transform>& t) { return t && t->gameObject().activeSelf(); }

  Engine::TestWorld world;
};

// Ids "1".."6", entry i with its own sprite and colour; entry "3" points at the sixth colour.
std::shared_ptr<Korvane::Data::CubeConfig> SixKinds() {
  auto config = std::make_shared<Korvane::Data::CubeConfig>();
  // The red channel tells the entries apart: entry i has red 0.1 * i. The last argument is a
  // zero-based index into this same list, normally the entry's own position. Entry "3" holds 5
  // instead, so a mix-up between own colour and indexed colour shows.
  for (int i = 1; i <= 6; ++i)
    config->cubeDataList.push_back(std::make_shared<Korvane::Data::CubeData>(
        std::to_string(i), BoardTemplates::NamedSprite("kind" + std::to_string(i)), Color(0.1f * i, 0.5f, 0, 1),
        i == 3 ? 5 : i - 1));
  return config;
}

}  // namespace

TEST_F(CubeTest, LookComesFromItsEntryAndGlowFromTheIndexedOne) {
  // Has to be in place before MakeCube, because the entry is looked up while the cube is being
  // made.
  GameLinks::Scope links(SixKinds(), nullptr);
  Cube& cube = MakeCube("3");
  EXPECT_EQ(cube.BodyRenderer()->sprite->name, "kind3");
  // Entry "3" has red 0.3 of its own, but its index 5 leads to the sixth entry, whose red is 0.1 *
  // 6 = 0.6.
  EXPECT_EQ(cube.bgLightRenderer->color, Color(0.6f, 0.5f, 0, 1));
  EXPECT_EQ(cube.outlineRenderer->color, Color(0.6f, 0.5f, 0, 1) * 1.2f);
  // Starting visuals: glow and outline hidden, shadow shown, trail hidden.
  EXPECT_FALSE(Active(cube.bgLight));
  EXPECT_FALSE(Active(cube.outline));
  EXPECT_TRUE(Active(cube.shadow));
  EXPECT_FALSE(Active(cube.trailParent));
  EXPECT_EQ(cube.trailObjects.size(), 3u);
  EXPECT_TRUE(cube.IsInitialized());

  // Changing the id after initialisation refreshes the look at once. Entry "2" has index 1, which
  // is itself, so here the red is its own 0.2.
  cube.SetCubeId("2");
  EXPECT_EQ(cube.BodyRenderer()->sprite->name, "kind2");
  EXPECT_EQ(cube.bgLightRenderer->color, Color(0.2f, 0.5f, 0, 1));
}

TEST_F(CubeTest, WithoutConfigurationKeepsTemplateSpriteAndWhiteGlow) {
  Cube& cube = MakeCube("3");
  EXPECT_EQ(cube.BodyRenderer()->sprite->name, "template");
  EXPECT_EQ(cube.bgLightRenderer->color, Color::white());
  // Choosing the mode alone leaves the outline at the white fallback times the default multiplier
  // 1.2. The line colour is checked under highlighting in HighlightFollowsTheOutlineMode.
  cube.SetOutlineMode(Cube::OutlineMode::LineOutline);
  EXPECT_EQ(cube.outlineRenderer->color, Color::white() * 1.2f);
}

TEST_F(CubeTest, UnknownIdTakesTheDefaultEntry) {
  auto config = SixKinds();
  config->defaultCubeData = std::make_shared<Korvane::Data::CubeData>(
      std::string("default"), BoardTemplates::NamedSprite("fallback"), Color::red());
  GameLinks::Scope links(config, nullptr);
  // Capturing starts before the cube is made, since the failed lookup is logged during MakeCube.
  Engine::LogCapture log;
  Cube& cube = MakeCube("42");
  EXPECT_EQ(cube.BodyRenderer()->sprite->name, "fallback");
  EXPECT_TRUE(log.Contains("Cube data with id '42' not found."));
}

// One outline mode with what SetHighlighted(true) should then show; outlineScale is the outline's
// local x scale.
struct HighlightCase {
  Cube::OutlineMode mode;
  bool glow;
  bool outline;
  float outlineScale;
};

class CubeHighlightTest : public CubeTest, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(CubeHighlightTest, HighlightFollowsTheOutlineMode) {
  const HighlightCase& c = GetParam();
  Cube& cube = MakeCube();
  cube.SetOutlineMode(c.mode);
  // Read after the mode is set, so the comparison below isolates what highlighting itself does to
  // the colour.
  Color outlineBefore = cube.outlineRenderer->color;
  cube.SetHighlighted(true);
  EXPECT_EQ(Active(cube.bgLight), c.glow);
  EXPECT_EQ(Active(cube.outline), c.outline);
  EXPECT_FLOAT_EQ(cube.outline->localScale.x, c.outlineScale);
  if (c.mode == Cube::OutlineMode::LineOutline) {
    EXPECT_EQ(cube.outlineRenderer->color, Cube::kLineOutlineColor * 1.2f);
  } else {
    EXPECT_EQ(cube.outlineRenderer->color, outlineBefore);
  }
  cube.SetHighlighted(false);
  EXPECT_FALSE(Active(cube.bgLight));
  EXPECT_FALSE(Active(cube.outline));
  // The enlargement is undone, so repeated highlighting cannot build up from 1.1.
  EXPECT_FLOAT_EQ(cube.outline->localScale.x, 1.0f);
}

// SpriteOutline is the only mode with a glow, and LineOutline the only one that enlarges the
// outline, by a tenth. None leaves both parts hidden even when highlighted.
INSTANTIATE_TEST_SUITE_P(Modes, CubeHighlightTest,
                         ::testing::Values(HighlightCase{Cube::OutlineMode::None, false, false, 1.0f},
                                           HighlightCase{Cube::OutlineMode::SpriteOutline, true, true, 1.0f},
                                           HighlightCase{Cube::OutlineMode::LineOutline, false, true, 1.1f}));

TEST_F(CubeTest, SelectAndDeselectRaiseOnceEach) {
  Cube& cube = MakeCube();
  int selected = 0, deselected = 0;
  auto s1 = cube.OnCubeSelected.Subscribe([&](Cube&) { ++selected; });
  auto s2 = cube.OnCubeDeselected.Subscribe([&](Cube&) { ++deselected; });
  // The cube starts unselected, so this call must raise nothing. Of the five calls only the first
  // Select and the Deselect after it change the state, which gives one event each.
  cube.Deselect();
  cube.Select();
  cube.Select();
  EXPECT_TRUE(Active(cube.outline));
  cube.Deselect();
  cube.Deselect();
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(deselected, 1);
  EXPECT_FALSE(Active(cube.outline));
}

TEST_F(CubeTest, OutlineMultiplierIsClamped) {
  Cube& cube = MakeCube();
  // Values are held between 0.1 and 3, so zero and negative input end at 0.1. The in-range 1.5
  // comes last on purpose: the colour check after the loop relies on it being the stored
  // multiplier.
  for (auto [given, stored] : {std::pair{5.0f, 3.0f}, {0.0f, 0.1f}, {-1.0f, 0.1f}, {1.5f, 1.5f}}) {
    cube.SetOutlineColorMultiplier(given);
    EXPECT_FLOAT_EQ(cube.GetOutlineColorMultiplier(), stored) << given;
  }
  EXPECT_EQ(cube.outlineRenderer->color, Color::white() * 1.5f);
}

TEST_F(CubeTest, CubeValueOnlyForBallIds) {
  Cube& cube = MakeCube();
  // A value needs lower-case "ball" followed by digits and nothing else: "ball07" gives 7, while
  // "ball7x" and "Ball07" give 0. Zero therefore means that the id carries no number.
  for (auto [id, value] :
       {std::pair{"ball07", 7}, {"ball12", 12}, {"ball", 0}, {"ballx", 0}, {"3", 0}, {"ball7x", 0}, {"Ball07", 0}}) {
    // Assigned directly rather than through SetCubeId, so only the parsing of the id is exercised.
    cube.cubeId = id;
    EXPECT_EQ(cube.GetCubeValue(), value) << id;
  }
}

TEST_F(CubeTest, LayerOrderStacksShadowBodyQuestion) {
  Cube& cube = MakeCube();
  cube.SetBaseLayerIndex(5);
  EXPECT_EQ(cube.shadowRenderer->sortingOrder, 5);
  EXPECT_EQ(cube.BodyRenderer()->sortingOrder, 6);
  EXPECT_EQ(cube.questionRenderer->sortingOrder, 7);
  // GetOrder reports the body's layer, base plus one: a base of 6 gives 7, not the 2 passed in.
  cube.SetOrder(2);
  EXPECT_EQ(cube.GetBaseLayerIndex(), 6);
  EXPECT_EQ(cube.GetOrder(), 7);
}

TEST_F(CubeTest, ElevationIsRelativeToWhereTheCubeStands) {
  Cube& cube = MakeCube();
  cube.SetElevated(true);
  cube.SetElevated(true);  // same frame, same target: one lift
  world.Step(0.5f);
  EXPECT_NEAR(cube.transform().localPosition.y, 0.75f, 1e-4f);
  int done = 0;
  // A lift requested after the first has finished starts from the height reached, so 0.75 + 0.75 =
  // 1.5.
  cube.SetElevated(true, [&] { ++done; });
  world.Step(0.5f);
  EXPECT_NEAR(cube.transform().localPosition.y, 1.5f, 1e-4f);
  EXPECT_EQ(done, 1);
  // Lowering is relative too: it takes off one lift, 1.5 - 0.75 = 0.75, and does not return the
  // cube to the ground.
  cube.SetElevated(false);
  world.Step(0.5f);
  EXPECT_NEAR(cube.transform().localPosition.y, 0.75f, 1e-4f);
}

TEST_F(CubeTest, ElevationUsesTheGameConfiguration) {
  auto config = std::make_shared<Korvane::Data::GameConfig>();
  config->SetCubeElevationHeight(2.0f);
  config->SetSelectionAnimationDuration(1.0f);
  GameLinks::Scope links(nullptr, config);
  Cube& cube = MakeCube();
  cube.SetElevated(true);
  world.Step(0.5f);
  float midway = cube.transform().localPosition.y;
  // Half of the configured second has passed. With the default duration the lift would already be
  // complete here, as the previous test shows, so a height still below 2 proves that the setting
  // is used.
  EXPECT_GT(midway, 0.5f);
  EXPECT_LT(midway, 2.0f);
  world.Step(0.6f);
  EXPECT_NEAR(cube.transform().localPosition.y, 2.0f, 1e-4f);
}

TEST_F(CubeTest, MoveWhileMovingIsIgnored) {
  Cube& cube = MakeCube();
  int first = 0, second = 0, moved = 0;
  auto sub = cube.OnCubeMoved.Subscribe([&](Cube&) { ++moved; });
  cube.MoveTo({5, 0, 0}, [&] { ++first; });  // 1 s at 5 units per second
  EXPECT_TRUE(cube.isMoving);
  EXPECT_TRUE(Active(cube.trailParent));
  world.Frames(1);
  // Dropped completely: neither its target nor its callback is kept for later.
  cube.MoveTo({-5, 0, 0}, [&] { ++second; });
  world.Step(0.5f);
  EXPECT_TRUE(cube.isMoving);
  // A redirected cube would be heading for negative x by now.
  EXPECT_GT(cube.transform().position().x, 2.0f);
  world.Step(0.6f);
  EXPECT_FALSE(cube.isMoving);
  EXPECT_EQ(cube.transform().position(), Vector3(5, 0, 0));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(moved, 1);
  EXPECT_FALSE(Active(cube.trailParent));
}

TEST_F(CubeTest, RotateAndScaleReachTheirTargetsInTime) {
  Cube& cube = MakeCube();
  bool rotated = false, scaled = false;
  cube.RotateTo({0, 0, 90}, [&] { rotated = true; });  // 90 degrees at 90 per second
  cube.ScaleTo({2, 2, 2}, [&] { scaled = true; });     // 0.3 s
  world.Step(0.2f);
  EXPECT_FALSE(scaled);
  world.Step(0.2f);
  EXPECT_TRUE(scaled);
  EXPECT_EQ(cube.transform().localScale, Vector3(2, 2, 2));
  EXPECT_FALSE(rotated);
  // At 0.4 s a steady turn would stand at 0.4 * 90 = 36 degrees; the wide bounds leave room for
  // easing.
  float halfway = Engine::Quaternion::Angle(cube.transform().rotation(), Engine::Quaternion::identity());
  EXPECT_GT(halfway, 20.0f);
  EXPECT_LT(halfway, 60.0f);
  world.Step(0.7f);
  EXPECT_TRUE(rotated);
  EXPECT_NEAR(Engine::Quaternion::Angle(cube.transform().rotation(), Engine::Quaternion::Euler(0, 0, 90)), 0.0f, 0.1f);
}

TEST_F(CubeTest, TrailPiecesSwellAndShrinkOneAfterAnother) {
  Cube& cube = MakeCube();
  cube.ShowTrail(true);
  for (auto& piece : cube.trailObjects) EXPECT_TRUE(piece->gameObject().activeSelf());
  // Piece 0 peaks at 0.15 s (0.3 x 0.5 s), piece 2 starts only at 0.2 s.
  world.Step(0.15f);
  EXPECT_NEAR(cube.trailObjects[0]->localScale.x, 0.8f, 0.06f);
  EXPECT_GT(cube.trailObjects[2]->localScale.x, 0.9f);  // untouched so far
  // Now at 0.65 s: piece 0 ended at 0.5 s, while piece 2 runs from 0.2 s to 0.7 s and is still
  // shrinking.
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(cube.trailObjects[0]->localScale.x, 0.0f);
  EXPECT_GT(cube.trailObjects[2]->localScale.x, 0.0f);
  world.Step(0.3f);
  for (auto& piece : cube.trailObjects) EXPECT_FLOAT_EQ(piece->localScale.x, 0.0f);
  cube.ShowTrail(false);
  EXPECT_FALSE(cube.trailParent->gameObject().activeSelf());
}

TEST_F(CubeTest, QuestionFadeOutHidesTheMarkThenCallsBack) {
  Cube& cube = MakeCube();
  cube.SetQuestionActive(true);
  int called = 0;
  cube.SetQuestionActiveWithFade(false, 0.3f, [&] { ++called; });
  // The mark stays active for the whole fade and is switched off only at its end, otherwise the
  // fade could not be seen.
  EXPECT_TRUE(cube.IsQuestionActive());
  EXPECT_FLOAT_EQ(cube.questionRenderer->color.a, 1.0f);
  world.Step(0.15f);
  EXPECT_LT(cube.questionRenderer->color.a, 1.0f);
  EXPECT_GT(cube.questionRenderer->color.a, 0.0f);
  world.Step(0.25f);
  EXPECT_FALSE(cube.IsQuestionActive());
  EXPECT_EQ(called, 1);
  // Covered again at once, and visibly.
  cube.SetQuestionActive(true);
  // The fade left the mark transparent, so showing it again must also restore its alpha; an active
  // flag alone would leave it invisible.
  EXPECT_TRUE(cube.IsQuestionActive());
  EXPECT_FLOAT_EQ(cube.questionRenderer->color.a, 1.0f);
}

TEST_F(CubeTest, QuestionFadeWithoutAMarkNeverCallsBack) {
  Cube& cube = MakeCube("1", BoardTemplates::CubePrefab(3, false));
  int called = 0;
  // With no mark to fade the request is dropped along with its callback, so a caller must not wait
  // for it.
  cube.SetQuestionActiveWithFade(false, 0.3f, [&] { ++called; });
  cube.SetQuestionActive(true);
  world.Step(1.0f);
  EXPECT_EQ(called, 0);
  EXPECT_FALSE(cube.IsQuestionActive());
}

TEST_F(CubeTest, ShowQuestionScalesTheMark) {
  Cube& cube = MakeCube();
  cube.ShowQuestion(false);
  EXPECT_FALSE(cube.IsQuestionActive());
  // No time is stepped in this test: scale and active flag both change within the call.
  EXPECT_EQ(cube.question->localScale, Vector3::zero());
  cube.ShowQuestion(true);
  EXPECT_TRUE(cube.IsQuestionActive());
  EXPECT_EQ(cube.question->localScale, Vector3::one());
}
