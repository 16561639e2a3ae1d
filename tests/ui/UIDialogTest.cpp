/*
 * Follows a dialog from its hidden start through one show and one hide. Time moves only when a
 * test steps the world, so each check falls at a known point of the animations.
 */
#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIDialog.h"

using Korvane::Managers::UIDialog;

namespace {

class UIDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::World::BuildScope scope(w);
    auto& g = w.CreateGameObject("dialog");
    // A rest scale other than 1 tells a dialog that returns to its own scale from one that simply
    // grows to 1.
    g.AddComponent<Engine::RectTransform>().localScale = {2, 2, 1};
    dialog = &g.AddComponent<UIDialog>();
  }
  Engine::TestWorld w;
  UIDialog* dialog = nullptr;
};

TEST_F(UIDialogTest, StartsInactiveAndTransparentWithAGroupAdded) {
  ASSERT_TRUE(dialog->canvasGroup);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(dialog->canvasGroup->alpha, 0);
  EXPECT_EQ(dialog->originalScale, (Engine::Vector3{2, 2, 1}));
}

TEST_F(UIDialogTest, ShowPopsInToTheRestScaleAndHideDeactivatesAfterShrinking) {
  dialog->Show();
  EXPECT_TRUE(dialog->gameObject().activeSelf());
  EXPECT_TRUE(dialog->canvasGroup->interactable);
  EXPECT_EQ(dialog->transform().localScale, (Engine::Vector3{0, 0, 0}));
  w.Step(0.4f);
  EXPECT_FLOAT_EQ(dialog->canvasGroup->alpha, 1);
  EXPECT_EQ(dialog->transform().localScale, (Engine::Vector3{2, 2, 1}));
  dialog->Hide();
  EXPECT_FALSE(dialog->canvasGroup->interactable);
  EXPECT_FALSE(dialog->canvasGroup->blocksRaycasts);
  // Input is cut off at once, but the object stays active while it shrinks: still on at 0.1 s, off
  // by 0.3 s.
  w.Step(0.1f);
  EXPECT_TRUE(dialog->gameObject().activeSelf());
  w.Step(0.2f);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(dialog->canvasGroup->alpha, 0);
}

}  // namespace
