// What the page (and its end-to-end tests) may ask of the running game, read-only: where an
// object is on the canvas, what a text shows, what a saved key holds. The same questions the
// desktop's scripted driver answers, so a test taps what a player would see.

#include <emscripten/emscripten.h>
#include <fmt/format.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/board/BoardManager.h"
#include "web/WebGame.h"

namespace {

// One answer buffer: the caller copies it out before asking again.
const char* Answer(const std::string& text) {
  static std::string last;
  last = text;
  return last.c_str();
}

Engine::World* CurrentWorld() {
  auto* game = Korvane::Web::WebGame::Current();
  return game ? &game->world() : nullptr;
}

// "tube:N" is the board's tube N; other names are looked up as the scripted driver does.
Engine::GameObject* Lookup(Engine::World& w, const std::string& name) {
  if (name.rfind("tube:", 0) == 0) {
    auto* board = w.FindObjectOfType<Korvane::Managers::BoardManager>();
    auto* tube = board ? board->GetTube(std::atoi(name.c_str() + 5)) : nullptr;
    return tube ? &tube->gameObject() : nullptr;
  }
  return w.Find(name);
}

}  // namespace

extern "C" {

// {"x","y","w","h"}: the object's rectangle in canvas pixels, origin top left; a world object
// gives its collider's centre as a point. "null" when there is no such active object.
EMSCRIPTEN_KEEPALIVE const char* korvane_locate(const char* name) {
  Engine::World* w = CurrentWorld();
  Engine::GameObject* obj = w ? Lookup(*w, name) : nullptr;
  if (!obj || !obj->activeInHierarchy()) return Answer("null");
  const float height = static_cast<float>(w->screenHeight);
  nlohmann::json j;
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(&obj->transform())) {
    Engine::Rect r = rt->ScreenRect();
    j = {{"x", r.x}, {"y", height - (r.y + r.height)}, {"w", r.width}, {"h", r.height}};
  } else {
    Engine::Camera* cam = Engine::Camera::main();
    if (!cam) return Answer("null");
    Engine::Vector3 at = obj->transform().position();
    if (auto* box = obj->GetComponent<Engine::BoxCollider2D>()) at = box->worldCenter();
    Engine::Vector3 s = cam->WorldToScreenPoint(at);
    j = {{"x", s.x}, {"y", height - s.y}, {"w", 0}, {"h", 0}};
  }
  return Answer(j.dump());
}

// The text a Text object shows; "null" when there is none.
EMSCRIPTEN_KEEPALIVE const char* korvane_text(const char* name) {
  Engine::World* w = CurrentWorld();
  Engine::GameObject* obj = w ? w->Find(name) : nullptr;
  auto* text = obj ? obj->GetComponent<Engine::Text>() : nullptr;
  return Answer(text ? nlohmann::json(text->text).dump() : "null");
}

// A saved key's value as JSON (a number or a string); "null" when absent.
EMSCRIPTEN_KEEPALIVE const char* korvane_pref(const char* key) {
  Engine::World* w = CurrentWorld();
  const Engine::PrefsStore::Value* v = w ? w->prefs().Find(key) : nullptr;
  if (!v) return Answer("null");
  nlohmann::json j;
  std::visit([&](const auto& x) { j = x; }, *v);
  return Answer(j.dump());
}

// Frame times since the last reset (see WebGame::FrameStats); `reset` starts a new count.
EMSCRIPTEN_KEEPALIVE const char* korvane_frame_stats(int reset) {
  auto* game = Korvane::Web::WebGame::Current();
  if (!game) return Answer("null");
  std::string stats = game->FrameStats();
  if (reset) game->ResetFrameStats();
  return Answer(stats);
}

}  // extern "C"
