/*
 * Checks that a panel hides and shows through a canvas group while its object stays active, and
 * that an image spinner turns at its set speed. The panel tests differ in where the group comes
 * from: the panel's own object or an explicit assignment.
 */
#include "ui/UIPanel.h"

#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "ui/ImageSpiner.h"

using namespace Engine;
using Korvane::Utils::UIPanel;

namespace {

TEST(UIPanelTest, TakesItsOwnGroupAndHideShowRestoresIt) {
  TestWorld w;
  auto& g = w.CreateGameObject("HomeView");
  auto& group = g.AddComponent<CanvasGroup>();
  auto& panel = g.AddComponent<UIPanel>();
  ASSERT_EQ(panel.canvasGroup.get(), &group);
  panel.Hide();
  EXPECT_EQ(group.alpha, 0);
  EXPECT_FALSE(group.blocksRaycasts);
  EXPECT_FALSE(group.interactable);
  EXPECT_TRUE(g.activeSelf()) << "hidden panels stay active";
  panel.Show();
  EXPECT_EQ(group.alpha, 1);
  EXPECT_TRUE(group.blocksRaycasts);
  EXPECT_TRUE(group.interactable);
}

TEST(UIPanelTest, AssignedGroupIsKept) {
  TestWorld w;
  auto& other = w.CreateGameObject("Shared").AddComponent<CanvasGroup>();
  auto& g = w.CreateGameObject("Panel");
  g.AddComponent<CanvasGroup>();
  World::BuildScope scope(w);
  // The panel's own object has a group too, so the final check can show that hiding left that one
  // alone.
  auto& panel = g.AddComponent<UIPanel>();
  panel.canvasGroup = other;
  w.Frames(1);
  panel.Hide();
  EXPECT_EQ(other.alpha, 0);
  EXPECT_EQ(g.GetComponent<CanvasGroup>()->alpha, 1);
}

TEST(ImageSpinerTest, TurnsClockwiseByItsSpeedKeepingOtherAngles) {
  TestWorld w;
  auto& g = w.CreateGameObject("spinner");
  g.AddComponent<RectTransform>();
  // The tilt about x gives the spinner an angle it must preserve while it changes z.
  g.transform().SetLocalEulerAngles({10, 0, 0});
  g.AddComponent<Korvane::Utils::ImageSpiner>();
  w.Step(0.5f);
  // -200 * 0.5 = -100 degrees, which reads back as 260.
  Vector3 e = g.transform().localEulerAngles();
  EXPECT_NEAR(e.x, 10, 0.05f);
  EXPECT_NEAR(e.z, 360 - 100, 0.05f);  // -200 degrees a second for half a second
}

}  // namespace
