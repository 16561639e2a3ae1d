#include "ui/PanelStack.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "ui/PanelEffects.h"

namespace Korvane::Managers::PanelStack {

namespace {

struct Entry {
  Engine::Ref<UIDialog> card;
  Engine::Ref<Engine::CanvasGroup> backdrop;
};

// Open panels, bottom first; and panels still shrinking away. Entries of a world that is gone
// read as absent and are dropped as they are met.
std::vector<Entry>& Open() {
  static std::vector<Entry> open;
  return open;
}
std::vector<Entry>& Leaving() {
  static std::vector<Entry> leaving;
  return leaving;
}

void Prune(std::vector<Entry>& list) {
  std::erase_if(list, [](const Entry& e) { return !e.card; });
}

void Drop(std::vector<Entry>& list, const UIDialog* card) {
  std::erase_if(list, [card](const Entry& e) { return e.card.get() == card; });
}

// Gone at once: a leaving panel ends its exit (and whatever waits for it) now.
void Finish(const Entry& e) {
  if (auto* b = e.backdrop.get()) Engine::Tweens::Kill(b, true);
  if (UIDialog* c = e.card.get()) {
    if (auto* g = c->canvasGroup.get()) Engine::Tweens::Kill(g, true);
    Engine::Tweens::Kill(&c->transform(), true);
  }
}

void SetShown(Engine::CanvasGroup* g, bool shown) {
  if (!g) return;
  Engine::Tweens::Kill(g);
  g->alpha = shown ? 1.0f : 0.0f;
  g->blocksRaycasts = shown;
  g->interactable = shown;
}

// The panel below steps out of sight, keeping its state.
void Cover(const Entry& e) {
  SetShown(e.backdrop.get(), false);
  if (UIDialog* c = e.card.get()) SetShown(c->canvasGroup.get(), false);
}

// And comes back once the panel above has shrunk away.
void Uncover(const Entry& e) {
  auto back = [](Engine::CanvasGroup* g) {
    if (!g) return;
    Engine::Tweens::Kill(g);
    g->blocksRaycasts = true;
    g->interactable = true;
    Engine::DOFade(*g, 1, kUncoverSeconds)->SetDelay(PanelEffects::kCloseSeconds);
  };
  back(e.backdrop.get());
  if (UIDialog* c = e.card.get()) back(c->canvasGroup.get());
}

}  // namespace

void Opened(Engine::CanvasGroup* backdrop, UIDialog* card) {
  if (!card) return;
  auto& open = Open();
  auto& leaving = Leaving();
  Prune(open);
  Prune(leaving);
  Drop(open, card);
  Drop(leaving, card);
  for (const Entry& e : leaving) Finish(e);
  leaving.clear();
  if (!open.empty()) Cover(open.back());
  open.push_back({Engine::Ref<UIDialog>(card), Engine::Ref<Engine::CanvasGroup>(backdrop)});
}

void Closing(UIDialog* card) {
  if (!card) return;
  auto& open = Open();
  Prune(open);
  auto it = std::find_if(open.begin(), open.end(), [card](const Entry& e) { return e.card.get() == card; });
  if (it == open.end()) return;
  bool wasTop = it + 1 == open.end();
  Leaving().push_back(*it);
  open.erase(it);
  if (wasTop && !open.empty()) Uncover(open.back());
}

UIDialog* Topmost() {
  auto& open = Open();
  Prune(open);
  return open.empty() ? nullptr : open.back().card.get();
}

int OpenCount() {
  Prune(Open());
  return static_cast<int>(Open().size());
}

}  // namespace Korvane::Managers::PanelStack
