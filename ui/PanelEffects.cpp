/*
 * Each call first updates the stack in PanelStack, then starts the backdrop and card effects.
 */
#include "ui/PanelEffects.h"

#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "ui/PanelStack.h"

namespace Korvane::Managers::PanelEffects {

void Open(Engine::CanvasGroup* backdrop, UIDialog* card) {
  PanelStack::Opened(backdrop, card);
  if (backdrop) {
    // A fade left over from an earlier Close would keep pulling alpha towards 0 after it is set to
    // 1 below.
    Engine::Tweens::Kill(backdrop);
    backdrop->alpha = 1;
    backdrop->blocksRaycasts = true;
    backdrop->interactable = true;
  }
  if (card) card->ShowWithEffect();
}

void Close(Engine::CanvasGroup* backdrop, UIDialog* card, std::function<void()> done) {
  PanelStack::Closing(card);
  if (card && card->gameObject().activeSelf()) card->HideWithEffect();
  // With no backdrop there is no fade to wait for, so done runs inside this call.
  if (!backdrop) {
    if (done) done();
    return;
  }
  Engine::Tweens::Kill(backdrop);
  backdrop->blocksRaycasts = false;
  backdrop->interactable = false;
  auto tween = Engine::DOFade(*backdrop, 0, kCloseSeconds);
  if (done) tween->OnComplete(std::move(done));
}

}  // namespace Korvane::Managers::PanelEffects
