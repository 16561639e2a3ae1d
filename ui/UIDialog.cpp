/*
 * Runs two tweens for each change, a fade on the canvas group and a scale on the transform, and
 * kills both before starting new ones. Awake must record the resting scale before any tween
 * shrinks the dialog.
 */
#include "ui/UIDialog.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"

namespace Korvane::Managers {

void UIDialog::Awake() {
  auto* g = GetComponent<Engine::CanvasGroup>();
  if (!g) g = &gameObject().AddComponent<Engine::CanvasGroup>();
  canvasGroup = g;
  originalScale = transform().localScale;
  g->alpha = 0;
  gameObject().SetActive(false);
}

void UIDialog::ShowWithEffect() {
  gameObject().SetActive(true);
  auto* g = canvasGroup.get();
  if (!g) return;
  // Ends a hide still under way, whose completion would otherwise deactivate the dialog just
  // shown.
  Engine::Tweens::Kill(g);
  Engine::Tweens::Kill(&transform());
  g->blocksRaycasts = true;
  g->interactable = true;
  g->alpha = 0;
  transform().localScale = {0, 0, 0};
  Engine::DOFade(*g, 1, 0.3f);
  Engine::DOScale(transform(), originalScale, 0.3f)->SetEase(Engine::Ease::OutBack);
}

void UIDialog::HideWithEffect() {
  auto* g = canvasGroup.get();
  if (!g) return;
  Engine::Tweens::Kill(g);
  Engine::Tweens::Kill(&transform());
  g->blocksRaycasts = false;
  g->interactable = false;
  Engine::DOFade(*g, 0, 0.2f);
  Engine::Ref<UIDialog> self(this);
  // Deactivation waits for the shrink; doing it now would cut the animation off.
  Engine::DOScale(transform(), 0.0f, 0.2f)->SetEase(Engine::Ease::InBack)->OnComplete([self] {
    if (auto* d = self.get()) d->gameObject().SetActive(false);
  });
}

}  // namespace Korvane::Managers
