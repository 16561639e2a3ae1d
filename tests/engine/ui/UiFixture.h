#pragma once
// A 540 x 960 world with an event system and one canvas, and helpers to place widgets and tap.

#include <gtest/gtest.h>

#include <string>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace UiTest {

class UiFixture : public ::testing::Test {
 protected:
  Engine::TestWorld w;
  Engine::GameObject* canvas = nullptr;

  void SetUp() override {
    w.CreateGameObject("EventSystem").AddComponent<Engine::EventSystem>();
    canvas = &MakeCanvas("Canvas", 0);
  }

  Engine::GameObject& MakeCanvas(const std::string& name, int order) {
    auto& g = w.CreateGameObject(name);
    g.AddComponent<Engine::RectTransform>();
    g.AddComponent<Engine::Canvas>().sortingOrder = order;
    return g;
  }

  // A rectangle centred at `centre` (canvas units from the bottom left) under `parent`.
  Engine::GameObject& MakeRect(const std::string& name, Engine::Transform& parent, Engine::Vector2 centre,
                               Engine::Vector2 size) {
    auto& g = w.CreateGameObject(name, &parent);
    auto& rt = g.AddComponent<Engine::RectTransform>();
    rt.Place({0, 0}, {0, 0}, size);
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = centre;
    return g;
  }

  // A button with an image, counting its clicks.
  Engine::Button& MakeButton(const std::string& name, Engine::Transform& parent, Engine::Vector2 centre, int* clicks,
                             Engine::Vector2 size = {100, 100}) {
    auto& g = MakeRect(name, parent, centre, size);
    g.AddComponent<Engine::Image>();
    auto& b = g.AddComponent<Engine::Button>();
    b.onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  void Tap(Engine::Vector2 screen) {
    auto& in = w.input();
    in.FeedMousePosition(screen);
    in.FeedMouseButton(0, true);
    w.Frames(1);
    in.FeedMouseButton(0, false);
    w.Frames(1);
  }
};

}  // namespace UiTest
