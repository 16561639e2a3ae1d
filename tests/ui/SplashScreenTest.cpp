/*
 * Plays the splash screen in a simulated world and checks the timing of its progress bar, its load
 * of the "Game" scene and the canvas group's fade-in. The parameterised test builds the screen
 * with and without a group, then follows it frame by frame through the label's text. The "Game"
 * scene registered here records how often and when it was loaded, and the timing checks compare
 * that with the world clock.
 */
#include "ui/SplashScreen.h"

#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/ui/RectTransform.h"

using namespace Engine;
using Korvane::Utils::SplashScreen;

namespace {

class SplashScreenTest : public ::testing::TestWithParam<bool> {
 protected:
  TestWorld w;
  Image* bar = nullptr;
  Text* text = nullptr;
  CanvasGroup* group = nullptr;
  int gameLoads = 0;
  double loadedAt = -1;

  void Build(bool withGroup) {
    w.scenes().Register("Game", [this](World& world) {
      ++gameLoads;
      loadedAt = world.time().time;
      world.CreateGameObject("GameRoot");
    });
    auto& canvas = w.CreateGameObject("Canvas");
    canvas.AddComponent<RectTransform>();
    if (withGroup) group = &canvas.AddComponent<CanvasGroup>();
    bar = &w.CreateGameObject("bar", &canvas.transform()).AddComponent<Image>();
    text = &w.CreateGameObject("pct", &canvas.transform()).AddComponent<Text>();
    World::BuildScope scope(w);
    auto& s = w.CreateGameObject("SplashScreen").AddComponent<SplashScreen>();
    s.progressBar = *bar;
    s.progressText = *text;
    if (group) s.canvasGroup = *group;
  }
};

TEST_P(SplashScreenTest, FillsForThreeSecondsThenLoadsTheGame) {
  bool withGroup = GetParam();
  Build(withGroup);
  w.Frames(1);
  EXPECT_EQ(text->text, "0%");
  EXPECT_EQ(bar->fillAmount, 0);
  int lastPct = 0;
  bool reached100 = false;
  double reachedAt = 0;
  // The six-second cap ends the loop if the scene never loads, and the check on gameLoads below
  // then fails.
  while (gameLoads == 0 && w.time().time < 6) {
    w.Frames(1);
    // Stop before reading the label: the load removes the splash screen, so text may no longer
    // point at a live object.
    if (gameLoads) break;
    int pct = std::stoi(text->text);
    EXPECT_GE(pct, lastPct);
    EXPECT_LE(pct, 100);
    // With a group the label stays at 100 during the fade, so only the first such frame marks the
    // end of filling.
    if (pct == 100 && !reached100) {
      reached100 = true;
      reachedAt = w.time().time;
    }
    lastPct = pct;
  }
  ASSERT_EQ(gameLoads, 1);
  EXPECT_NEAR(reachedAt, 3.0, 0.02);
  // Without a group the game follows the full bar at once; with one, after the half-second fade.
  EXPECT_NEAR(loadedAt - reachedAt, withGroup ? 0.5 : 0.0, 0.05);
  EXPECT_NE(w.Find("GameRoot"), nullptr);
  EXPECT_EQ(w.Find("SplashScreen"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Group, SplashScreenTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "with_fade" : "without_group"; });

TEST(SplashFadeTest, FadesInOverHalfASecond) {
  TestWorld w;
  w.scenes().Register("Game", [](World&) {});
  auto& canvas = w.CreateGameObject("Canvas");
  auto& group = canvas.AddComponent<CanvasGroup>();
  {
    World::BuildScope scope(w);
    auto& s = w.CreateGameObject("SplashScreen").AddComponent<SplashScreen>();
    s.canvasGroup = group;
  }
  w.Frames(1);
  EXPECT_LT(group.alpha, 0.1f);
  w.Step(0.25f);
  EXPECT_GT(group.alpha, 0.2f);
  EXPECT_LT(group.alpha, 1.0f);
  // 0.25 + 0.4 = 0.65 s is past the half-second fade but well short of the three seconds before
  // the load.
  w.Step(0.4f);
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);
}

}  // namespace
