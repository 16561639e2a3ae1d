#include <gtest/gtest.h>

#include "ScreenFixture.h"

using namespace Korvane::Managers;

namespace {

class ToastViewTest : public ScreenFixture::Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    Start();
    toast = screens.toastView;
  }
  float Alpha() const { return toast->toastCanvasGroup->alpha; }
  Engine::Vector2 Pos() const { return toast->rectTransform->anchoredPosition; }
  ToastView* toast = nullptr;
};

TEST_F(ToastViewTest, HiddenBelowUntilTheFirstToast) {
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(Pos(), toast->hidePosition);
  // Unseen, it takes no taps from what lies under it.
  auto* rt = dynamic_cast<Engine::RectTransform*>(&toast->transform());
  EXPECT_EQ(Engine::EventSystem::RaycastTop(world, rt->ScreenRect().center()), nullptr);
}

TEST_F(ToastViewTest, ZeroDurationStaysForTheDefaultTwoSeconds) {
  toast->ShowToast("Hi", 0);
  EXPECT_EQ(toast->messageText->text, "Hi");
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(Alpha(), 1);
  EXPECT_EQ(Pos(), toast->showPosition);
  world.Step(1.4f);  // 1.9 s
  EXPECT_FLOAT_EQ(Alpha(), 1);
  world.Step(0.5f);  // 2.4 s: slid out
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(Pos(), toast->hidePosition);
  EXPECT_FALSE(toast->canvasGroup->interactable);
}

TEST_F(ToastViewTest, TheOlderTimerStillEndsANewerToastEarly) {
  toast->ShowToast("first", 2);
  world.Step(1);
  toast->ShowToast("second", 2);
  EXPECT_EQ(toast->messageText->text, "second");
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(Alpha(), 1);
  world.Step(0.9f);  // 2.4 s after the first: its timer slid the panel out
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(Pos(), toast->hidePosition);
}

TEST_F(ToastViewTest, PlainToastAfterARedOneKeepsTheRedStrip) {
  toast->ShowToast("red", 1, Engine::Color{1, 0, 0, 1});
  EXPECT_EQ(toast->backgroundImage->color, (Engine::Color{1, 0, 0, 1}));
  world.Step(2);
  toast->ShowToast("plain", 1);
  EXPECT_EQ(toast->backgroundImage->color, (Engine::Color{1, 0, 0, 1}));
}

TEST_F(ToastViewTest, ForceHideDuringTheSlideInHidesAtOnceAndTheTimerOnlySlidesAHiddenPanel) {
  toast->ShowToast("x", 1);
  world.Step(0.1f);
  toast->ForceHide();
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(Pos(), toast->hidePosition);
  EXPECT_FALSE(toast->toastCanvasGroup->blocksRaycasts);
  world.Step(0.3f);
  EXPECT_FLOAT_EQ(Alpha(), 0);  // the slide-in was stopped
  world.Step(1.5f);
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(Pos(), toast->hidePosition);
}

TEST_F(ToastViewTest, AToastActivatesAnInactivePanel) {
  toast->gameObject().SetActive(false);
  toast->ShowToast("back", 1, Engine::Color{0, 0, 1, 1});
  EXPECT_TRUE(toast->gameObject().activeSelf());
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(Alpha(), 1);
}

}  // namespace
