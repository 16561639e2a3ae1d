#include "scenes/BoardCurtain.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/GameView.h"
#include "ui/HomeView.h"
#include "ui/UIManager.h"
#include "ui/UIPanel.h"
#include "ui/WinView.h"

namespace Korvane::App {

namespace {
bool Shown(const Utils::UIPanel* panel) { return panel && panel->canvasGroup && panel->canvasGroup->alpha > 0.001f; }
}  // namespace

void BoardCurtain::Update() {
  Managers::UIManager* m = ui.get();
  if (!m) return;
  // The screen the player is on is the last of home, game and win shown; a panel over it (the
  // shop, the settings) leaves it so.
  if (Shown(m->homeView.get()))
    onHome_ = true;
  else if (Shown(m->gameView.get()) || Shown(m->winView.get()))
    onHome_ = false;
  Engine::SpriteRenderer* c = curtain.get();
  if (!c) return;
  c->enabled = onHome_;
  if (const Engine::SpriteRenderer* b = backdrop.get()) {
    c->sprite = b->sprite;
    c->size = b->size;
    c->color = b->color;
    c->transform().localPosition = b->transform().localPosition;
  }
}

}  // namespace Korvane::App
