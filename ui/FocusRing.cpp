/*
 * Keeps an outline image around the control that the event system reports as visibly focused.
 * Update polls that focus, turns its screen rectangle into canvas units and eases at_ and size_
 * towards it; shown_ decides between jumping there and gliding.
 */
#include "ui/FocusRing.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace Korvane::Managers {

void FocusRing::Awake() {
  if (!ring) ring = GetComponent<Engine::Image>();
  if (auto* r = ring.get()) {
    r->raycastTarget = false;
    r->enabled = false;
  }
}

void FocusRing::Update() {
  Engine::Image* r = ring.get();
  auto* rt = r ? r->rectTransform() : nullptr;
  if (!r || !rt) return;
  Engine::EventSystem* es = Engine::EventSystem::current();
  Engine::Selectable* focus = es ? es->VisibleFocus() : nullptr;
  Engine::Rect want = focus ? focus->FocusRect() : Engine::Rect{};
  // No focus and an empty rectangle end up here alike. Clearing shown_ makes the next focus jump
  // into place.
  if (want.width <= 0 || want.height <= 0) {
    shown_ = false;
    target_ = {};
    r->enabled = false;
    return;
  }
  target_ = want;
  // The floor keeps the divisions below finite. At scale 2 with padding 8, a control 200 pixels
  // wide gets a ring of 100 + 16 = 116 units.
  float scale = std::max(1e-4f, rt->ScaleFactor());
  Engine::Vector2 centre{want.center().x / scale, want.center().y / scale};
  Engine::Vector2 size{want.width / scale + 2 * padding, want.height / scale + 2 * padding};
  float dt = Engine::Time::unscaledDeltaTime();
  if (!shown_) {
    at_ = centre, size_ = size;  // appears where the focus is, without a glide from elsewhere
  } else {
    // Exponential easing, so the pace does not depend on the frame rate: after glide seconds about
    // 95% of the way is done. With glide 0.08 and a 0.016 s frame, k is about 0.45.
    float k = glide > 0 ? 1 - std::exp(-3 * dt / glide) : 1;
    at_ = at_ + (centre - at_) * k;
    size_ = size_ + (size - size_) * k;
    // Arrived: it stands still, so an unchanged frame is not drawn again.
    auto near = [](Engine::Vector2 a, Engine::Vector2 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < 0.5f; };
    if (near(at_, centre) && near(size_, size)) at_ = centre, size_ = size;
  }
  shown_ = true;
  // Anchored to the parent's lower left corner with a central pivot, so at_ can be used directly
  // as the ring's centre.
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = at_;
  rt->sizeDelta = size_;
  r->enabled = true;
}

}  // namespace Korvane::Managers
