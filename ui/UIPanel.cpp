/*
 * Writes alpha, raycast blocking and interactivity together, so that a hidden panel cannot catch
 * presses; without a canvas group, Show and Hide change nothing.
 */
#include "ui/UIPanel.h"

#include "engine/GameObject.h"

namespace Korvane::Utils {

void UIPanel::Awake() {
  if (!canvasGroup) canvasGroup = GetComponent<Engine::CanvasGroup>();
}

void UIPanel::Show() {
  if (auto* g = canvasGroup.get()) {
    g->alpha = 1;
    g->blocksRaycasts = true;
    g->interactable = true;
  }
}

void UIPanel::Hide() {
  if (auto* g = canvasGroup.get()) {
    g->alpha = 0;
    g->blocksRaycasts = false;
    g->interactable = false;
  }
}

}  // namespace Korvane::Utils
