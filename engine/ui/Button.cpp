#include "engine/ui/Button.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine {

bool Button::IsInteractable() const { return interactable && enabled && CanvasGroup::InteractableAt(gameObject()); }

Color Button::targetTint() const {
  if (!IsInteractable()) return colors.disabledColor;
  if (pressed_) return colors.pressedColor;
  if (hovered_) return colors.highlightedColor;
  return colors.normalColor;
}

void Button::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::Update() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color want = targetTint();
  float step = colors.fadeDuration > 0 ? Time::unscaledDeltaTime() / colors.fadeDuration : 1.0f;
  g->tint = Color::Lerp(g->tint, want, step >= 1 ? 1.0f : step);
}

void Button::OnPointerDown(const PointerEventData&) { pressed_ = IsInteractable(); }

void Button::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

}  // namespace Engine
