/*
 * Turns clicks and focus submits into onClick calls and shows the button's state on a graphic.
 * Pointer enter, exit, down and up just set flags; Update turns them into a tint through
 * targetTint() and fades towards it. Clicks and submits share Press, which checks the state
 * itself.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

bool Button::IsInteractable() const { return interactable && enabled && CanvasGroup::InteractableAt(gameObject()); }

Color Button::targetTint() const {
  // Order matters: disabled wins over pressed, and pressed over hovered.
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
  auto* image = dynamic_cast<Image*>(g);
  // Tests the button's own flag, so a blocking canvas group still gives the disabledColor tint.
  bool swap = disabledSprite && image && !interactable;
  // Acts on the change alone; saving on every frame would overwrite the saved picture with
  // disabledSprite.
  if (swap != swapped_ && image) {
    if (swap) {
      savedSprite_ = image->sprite;
      savedColor_ = image->color;
      image->sprite = disabledSprite;
      image->color = Color::white();
      g->tint = colors.normalColor;
    } else {
      image->sprite = savedSprite_;
      image->color = savedColor_;
    }
    swapped_ = swap;
  }
  Color want = swapped_ ? colors.normalColor : targetTint();
  // Each channel moves at a steady pace, so a state change is fully shown after fadeDuration.
  float step = colors.fadeDuration > 0 ? Time::unscaledDeltaTime() / colors.fadeDuration : 1.0f;
  // Clamped at the target: with step 0.16, 1.0 goes to 0.84, then stops at 0.78.
  auto toward = [step](float from, float to) { return from < to ? std::min(to, from + step) : std::max(to, from - step); };
  g->tint = {toward(g->tint.r, want.r), toward(g->tint.g, want.g), toward(g->tint.b, want.b), toward(g->tint.a, want.a)};
}

void Button::OnPointerDown(const PointerEventData&) { pressed_ = IsInteractable(); }

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

Rect Button::FocusRect() const {
  auto* rt = dynamic_cast<const RectTransform*>(&transform());
  return rt ? rt->ScreenRect() : Rect{};
}

void Button::OnSubmit() { Press(); }

}  // namespace Engine
