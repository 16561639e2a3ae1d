/*
 * Connects the buttons to click handlers, which play the click sound and raise the matching event;
 * play and settings also bounce. Awake stores the rest scales that hovering, bouncing and
 * ResetElementScales later work from, so it has to run before any of them. The listeners reach the
 * view through a Ref and test it first, so a call that comes after the view is gone does nothing.
 */
#include "ui/HomeView.h"

#include <string>

#include "engine/Debug.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventTrigger.h"
#include "ui/GameLink.h"

namespace Korvane::Managers {

using Engine::Debug;

void HomeView::Awake() {
  UIPanel::Awake();
  Engine::Ref<HomeView> self(this);
  if (auto* b = normalModeButton.get()) b->onClick.AddListener([self] {
      if (auto* v = self.get()) v->OnNormalModeClicked();
    });
  if (auto* b = settingButton.get()) b->onClick.AddListener([self] {
      if (auto* v = self.get()) v->OnSettingClicked();
    });
  if (auto* b = shopButton.get()) b->onClick.AddListener([self] {
      if (auto* v = self.get()) v->OnShopClicked();
    });
  if (auto* t = normalModeText.get()) t->text = normalModeButtonText;
  // hasScale_ marks which entries were really measured; an element not set here keeps false, and
  // ResetElementScales then leaves it alone.
  originalScales = {};
  hasScale_ = {};
  if (auto* t = title.get()) originalScales[0] = t->transform().localScale, hasScale_[0] = true;
  if (auto* b = normalModeButton.get()) originalScales[1] = b->transform().localScale, hasScale_[1] = true;
  if (auto* b = settingButton.get()) originalScales[2] = b->transform().localScale, hasScale_[2] = true;
  Hide();
  if (enableButtonHoverEffect) {
    InstallHover(normalModeButton.get(), 1);
    InstallHover(settingButton.get(), 2);
  }
}

// Without a game manager the level line keeps the text it had.
void HomeView::Show() {
  UIPanel::Show();
  if (auto* t = playLevelText.get())
    if (GameManager* gm = FindGameManager(*this)) t->text = "LEVEL " + std::to_string(gm->currentGameLevel);
}

void HomeView::OnDestroy() {
  for (auto* b : {normalModeButton.get(), settingButton.get(), shopButton.get()})
    if (b) b->onClick.RemoveAllListeners();
}

void HomeView::InstallHover(Engine::Button* button, size_t restIndex) {
  if (!button) return;
  auto* trigger = button->GetComponent<Engine::EventTrigger>();
  if (!trigger) trigger = &button->gameObject().AddComponent<Engine::EventTrigger>();
  Engine::Ref<HomeView> self(this);
  Engine::Ref<Engine::Button> target(button);
  trigger->onPointerEnter.AddListener([self, target, restIndex](const Engine::PointerEventData&) {
    if (!self || !target) return;
    Engine::DOScale(target->transform(), self->originalScales[restIndex] * self->buttonHoverScale, 0.2f)
        ->SetEase(Engine::Ease::OutQuad);
  });
  trigger->onPointerExit.AddListener([self, target, restIndex](const Engine::PointerEventData&) {
    if (!self || !target) return;
    Engine::DOScale(target->transform(), self->originalScales[restIndex], 0.2f)->SetEase(Engine::Ease::OutQuad);
  });
}

// Two yoyo loops of 0.1 seconds shrink the button to 95% of its rest scale and bring it back to
// the scale it had when pressed.
void HomeView::PressBounce(Engine::Button* button, size_t restIndex) {
  if (!button) return;
  Engine::DOScale(button->transform(), originalScales[restIndex] * 0.95f, 0.1f)
      ->SetEase(Engine::Ease::OutQuad)
      ->SetLoops(2, Engine::LoopType::Yoyo);
}

void HomeView::SetNormalModeButtonText(const std::string& text) {
  if (auto* t = normalModeText.get()) t->text = text;
}

void HomeView::SetButtonHoverEffects(bool enabled) {
  enableButtonHoverEffect = enabled;
  if (enabled) {
    InstallHover(normalModeButton.get(), 1);
    InstallHover(settingButton.get(), 2);
    return;
  }
  // Destroying the trigger drops both hover listeners with it, and a later enabling adds a fresh
  // one.
  for (auto* b : {normalModeButton.get(), settingButton.get()})
    if (b)
      if (auto* trigger = b->GetComponent<Engine::EventTrigger>()) world().DestroyImmediate(*trigger);
}

void HomeView::SetButtonsInteractable(bool interactable) {
  if (auto* b = normalModeButton.get()) b->interactable = interactable;
  if (auto* b = settingButton.get()) b->interactable = interactable;
}

// Sets the scales at once, without a tween. An element assigned after Awake has no measured scale
// and is skipped, as it would otherwise take on the array's empty value.
void HomeView::ResetElementScales() {
  if (auto* t = title.get(); t && hasScale_[0]) t->transform().localScale = originalScales[0];
  if (auto* b = normalModeButton.get(); b && hasScale_[1]) b->transform().localScale = originalScales[1];
  if (auto* b = settingButton.get(); b && hasScale_[2]) b->transform().localScale = originalScales[2];
}

// The event comes last, so the sound and the bounce have already started when a listener acts on
// the click.
void HomeView::OnNormalModeClicked() {
  Debug::Log("Normal mode button clicked - Start game");
  PlayClickSound();
  PressBounce(normalModeButton.get(), 1);
  OnNormalModeButtonClicked.Invoke();
}

void HomeView::OnSettingClicked() {
  Debug::Log("Setting button clicked - Open settings");
  PlayClickSound();
  PressBounce(settingButton.get(), 2);
  OnSettingButtonClicked.Invoke();
}

void HomeView::OnShopClicked() {
  Debug::Log("Shop clicked - Open ShowView");
  PlayClickSound();
  OnShopButtonClicked.Invoke();
}

}  // namespace Korvane::Managers
