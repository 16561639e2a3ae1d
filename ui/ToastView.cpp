#include "ui/ToastView.h"

#include "engine/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"

namespace Korvane::Managers {

void ToastView::Awake() {
  UIPanel::Awake();
  if (!toastCanvasGroup) toastCanvasGroup = canvasGroup ? canvasGroup.get() : GetComponent<Engine::CanvasGroup>();
  rectTransform = GetComponent<Engine::RectTransform>();
  if (auto* g = toastCanvasGroup.get()) {
    g->alpha = 0;
    // An unseen strip must not swallow taps meant for what lies under it.
    g->blocksRaycasts = false;
    g->interactable = false;
  }
  if (auto* rt = rectTransform.get()) rt->anchoredPosition = hidePosition;
}

void ToastView::OnDestroy() { StopCurrentAnimation(); }

void ToastView::Show() {
  UIPanel::Show();
  ActivateIfInactive();
}

void ToastView::Hide() { UIPanel::Hide(); }

void ToastView::ActivateIfInactive() {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

void ToastView::StopCurrentAnimation() {
  if (currentAnimation) currentAnimation->Kill();
  currentAnimation.reset();
}

void ToastView::ShowToast(const std::string& message, float duration, Engine::Color backgroundColor) {
  ActivateIfInactive();
  if (auto* bg = backgroundImage.get()) bg->color = backgroundColor;
  ShowToast(message, duration);
}

void ToastView::ShowToast(const std::string& message, float duration) {
  ActivateIfInactive();
  if (auto* t = messageText.get()) t->text = message;
  if (duration <= 0) duration = showDuration;
  // Each toast keeps its own timer: a newer toast does not cancel the older one's slide-out.
  StartCoroutine(ShowRoutine(duration));
}

Engine::Routine ToastView::ShowRoutine(float duration) {
  StopCurrentAnimation();
  Show();
  auto seq = Engine::Tweens::Sequence();
  if (auto* g = toastCanvasGroup.get()) seq->Join(Engine::DOFade(*g, 1, fadeInTime));
  if (auto* rt = rectTransform.get())
    seq->Join(Engine::DOAnchorPos(*rt, showPosition, fadeInTime)->SetEase(Engine::Ease::OutBack));
  currentAnimation = seq;
  co_await Engine::WaitForSeconds(duration);
  HideToast();
}

void ToastView::HideToast() {
  StopCurrentAnimation();
  auto seq = Engine::Tweens::Sequence();
  if (auto* g = toastCanvasGroup.get()) seq->Join(Engine::DOFade(*g, 0, fadeOutTime));
  if (auto* rt = rectTransform.get())
    seq->Join(Engine::DOAnchorPos(*rt, hidePosition, fadeOutTime)->SetEase(Engine::Ease::InBack));
  Engine::Ref<ToastView> self(this);
  seq->OnComplete([self] {
    if (auto* t = self.get()) t->Hide();
  });
  currentAnimation = seq;
}

void ToastView::ForceHide() {
  StopCurrentAnimation();
  if (auto* g = toastCanvasGroup.get()) {
    g->alpha = 0;
    g->blocksRaycasts = false;
    g->interactable = false;
  }
  if (auto* rt = rectTransform.get()) rt->anchoredPosition = hidePosition;
}

}  // namespace Korvane::Managers
