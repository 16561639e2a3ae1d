#pragma once
// The game flow of the game-manager fixture with the real screens in place of the recorder:
// an event system, one canvas and every screen from the screen builders, the UI manager
// handed to the game manager. Taps go through the real event system.

#include <gtest/gtest.h>

#include <string>

#include "../game/managers/GameFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/CoinView.h"
#include "ui/GameView.h"
#include "ui/HomeView.h"
#include "ui/ScreenBuilders.h"
#include "ui/ToastView.h"
#include "ui/UIBoosterButton.h"
#include "ui/UIManager.h"
#include "ui/WinView.h"

namespace ScreenFixture {

class Screens : public GameFixture::Game {
 protected:
  // Builds the game flow and the screens; `before` may change fields before anything wakes.
  void BuildScreens(std::function<void()> before = nullptr) {
    Build([this, before] {
      world.CreateGameObject("EventSystem").AddComponent<Engine::EventSystem>();
      canvas = &Korvane::Managers::ScreenBuilders::BuildCanvas(world, "Canvas", 10);
      screens = Korvane::Managers::ScreenBuilders::BuildScreens(world, canvas->transform());
      uiManager = screens.uiManager;
      game->uiManager = uiManager;
      if (before) before();
    });
  }
  // Builds and runs the first frame (the game manager's start-up initialises the screens).
  void Start(std::function<void()> before = nullptr) {
    BuildScreens(std::move(before));
    world.Frames(1);
  }

  // A press and release at the centre of a UI object, through the event system.
  void TapUi(const Engine::Component& widget) {
    auto* rt = dynamic_cast<Engine::RectTransform*>(&widget.transform());
    ASSERT_NE(rt, nullptr);
    Engine::Vector2 c = rt->ScreenRect().center();
    world.input().FeedMousePosition(c);
    world.input().FeedMouseButton(0, true);
    world.Frames(1);
    world.input().FeedMouseButton(0, false);
    world.Frames(1);
  }

  bool Shown(const Korvane::Utils::UIPanel* panel) const {
    return panel && panel->canvasGroup && panel->canvasGroup->alpha == 1 && panel->canvasGroup->interactable;
  }
  std::string CoinText() const { return screens.coinView->coinText->text; }

  Engine::GameObject* canvas = nullptr;
  Korvane::Managers::ScreenBuilders::Screens screens;
  Korvane::Managers::UIManager* uiManager = nullptr;
};

}  // namespace ScreenFixture
