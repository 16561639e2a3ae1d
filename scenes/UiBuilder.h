#pragma once
// Small helpers for the scene builders: canvases, images, texts and buttons placed by anchor,
// position and size, so a layout reads like a list of what is on screen.

#include <string>

#include "engine/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Korvane::App::Ui {

// A root canvas (with a canvas group) for a portrait screen (ScreenBuilders::FitPortrait).
Engine::GameObject& MakeCanvas(Engine::World& w, const std::string& name, int sortingOrder = 0);
// An empty rectangle.
Engine::RectTransform& MakeRect(Engine::Transform& parent, const std::string& name, Engine::Vector2 anchor,
                                Engine::Vector2 pos, Engine::Vector2 size);
Engine::Image& MakeImage(Engine::Transform& parent, const std::string& name, Engine::SpritePtr sprite,
                         Engine::Vector2 anchor, Engine::Vector2 pos, Engine::Vector2 size,
                         Engine::Color color = Engine::Color::white());
Engine::Text& MakeText(Engine::Transform& parent, const std::string& name, const std::string& text, int fontSize,
                       Engine::Vector2 anchor, Engine::Vector2 pos, Engine::Vector2 size, bool bold = true,
                       Engine::Color color = Engine::Color::white());
// A sliced button with a centred label (the label object is "Text").
Engine::Button& MakeButton(Engine::Transform& parent, const std::string& name, Engine::SpritePtr sprite,
                           const std::string& label, Engine::Vector2 anchor, Engine::Vector2 pos, Engine::Vector2 size,
                           int fontSize = 30);

}  // namespace Korvane::App::Ui
