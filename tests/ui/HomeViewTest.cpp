/*
 * Drives the home screen with simulated mouse input and checks its button events, hover scaling,
 * press bounce and interactable switch. A test calls Start, which builds the screens, runs the
 * optional callback before anything wakes and then runs one frame. Pointer input is fed first and
 * reaches the widgets on the frame run after it. Scale checks then step the world so that the
 * animation has time to finish.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "engine/ui/EventTrigger.h"

using namespace Korvane::Managers;

namespace {

class HomeViewTest : public ScreenFixture::Screens {
 protected:
  // Moves the pointer without pressing. The widget must sit on a RectTransform, because the cast
  // result is used directly.
  void HoverOver(const Engine::Component& widget) {
    auto* rt = dynamic_cast<Engine::RectTransform*>(&widget.transform());
    world.input().FeedMousePosition(rt->ScreenRect().center());
    world.Frames(1);
  }
  // Parks the pointer near the screen corner, which the tests count on being outside the button.
  void HoverAway() {
    world.input().FeedMousePosition({1, 1});
    world.Frames(1);
  }
};

TEST_F(HomeViewTest, TheButtonsRaiseTheirEventsWithTheClickLines) {
  Start();
  int play = 0, setting = 0, shop = 0;
  auto a = screens.homeView->OnNormalModeButtonClicked.Subscribe([&] { ++play; });
  auto b = screens.homeView->OnSettingButtonClicked.Subscribe([&] { ++setting; });
  auto c = screens.homeView->OnShopButtonClicked.Subscribe([&] { ++shop; });
  TapUi(*screens.homeView->settingButton);
  EXPECT_FALSE(Shown(screens.homeView));  // the settings screen takes over
  // The settings tap hid the home view, so it is shown again before its shop button can be tapped.
  screens.homeView->Show();
  TapUi(*screens.homeView->shopButton);
  EXPECT_EQ(setting, 1);
  EXPECT_EQ(shop, 1);
  EXPECT_TRUE(log.Contains("Setting button clicked - Open settings"));
  EXPECT_TRUE(log.Contains("Shop clicked - Open ShowView"));
  EXPECT_TRUE(log.Contains("UIManager: Shop button clicked"));
  screens.homeView->Show();
  TapUi(*screens.homeView->normalModeButton);
  EXPECT_EQ(play, 1);
  EXPECT_EQ(screens.homeView->normalModeText->text, "PLAY");
}

TEST_F(HomeViewTest, HoverEnlargesAndLeavingRestores) {
  Start();
  world.Step(0.5f);
  auto& play = screens.homeView->normalModeButton->transform();
  HoverOver(*screens.homeView->normalModeButton);
  world.Step(0.3f);
  EXPECT_NEAR(play.localScale.x, 1.05f, 1e-4);
  HoverAway();
  world.Step(0.3f);
  EXPECT_NEAR(play.localScale.x, 1.0f, 1e-4);
}

TEST_F(HomeViewTest, WithoutTheHoverEffectNoPointerComponentIsAdded) {
  // The flag has to change before the view wakes: after a plain Start the trigger components are
  // already on the buttons.
  Start([this] { screens.homeView->enableButtonHoverEffect = false; });
  EXPECT_EQ(screens.homeView->normalModeButton->GetComponent<Engine::EventTrigger>(), nullptr);
  EXPECT_EQ(screens.homeView->settingButton->GetComponent<Engine::EventTrigger>(), nullptr);
  HoverOver(*screens.homeView->normalModeButton);
  world.Step(0.3f);
  EXPECT_FLOAT_EQ(screens.homeView->normalModeButton->transform().localScale.x, 1.0f);
}

TEST_F(HomeViewTest, SwitchingTheHoverOffRemovesItsComponents) {
  Start();
  // Proves the component was there first; otherwise the null checks below would pass without
  // anything being removed.
  ASSERT_NE(screens.homeView->normalModeButton->GetComponent<Engine::EventTrigger>(), nullptr);
  screens.homeView->SetButtonHoverEffects(false);
  EXPECT_EQ(screens.homeView->normalModeButton->GetComponent<Engine::EventTrigger>(), nullptr);
  EXPECT_EQ(screens.homeView->settingButton->GetComponent<Engine::EventTrigger>(), nullptr);
}

TEST_F(HomeViewTest, PressBounceReturnsToTheRestScale) {
  Start();
  screens.homeView->Show();
  // Calling the handler directly leaves the pointer alone, so no hover scaling mixes with the
  // bounce.
  screens.homeView->OnSettingClicked();
  world.Step(0.1f);
  EXPECT_LT(screens.homeView->settingButton->transform().localScale.x, 1.0f);
  world.Step(0.3f);
  EXPECT_FLOAT_EQ(screens.homeView->settingButton->transform().localScale.x, 1.0f);
  // This switch covers the play button but leaves the shop button usable.
  screens.homeView->SetButtonsInteractable(false);
  EXPECT_FALSE(screens.homeView->normalModeButton->interactable);
  EXPECT_TRUE(screens.homeView->shopButton->interactable);
}

}  // namespace
