#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Engine {

namespace {
void Bounds(const RectTransform& rt, float& x0, float& y0, float& x1, float& y1) {
  auto c = rt.CanvasCorners();
  x0 = x1 = c[0].x;
  y0 = y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
}
}  // namespace

RectTransform* ScrollRect::View() const {
  if (viewport) return viewport.get();
  return dynamic_cast<RectTransform*>(&transform());
}

// The range of offsets (added to the content's anchored position) that keep it in view.
void ScrollRect::RangeY(float& lo, float& hi) const {
  lo = hi = 0;
  RectTransform* v = View();
  if (!content || !v) return;
  float cx0, cy0, cx1, cy1, vx0, vy0, vx1, vy1;
  Bounds(*content, cx0, cy0, cx1, cy1);
  Bounds(*v, vx0, vy0, vx1, vy1);
  if (cy1 - cy0 <= vy1 - vy0) {
    lo = hi = vy1 - cy1;  // short content sticks to the top
  } else {
    lo = vy1 - cy1;  // top edges aligned
    hi = vy0 - cy0;  // bottom edges aligned
  }
}

void ScrollRect::RangeX(float& lo, float& hi) const {
  lo = hi = 0;
  RectTransform* v = View();
  if (!content || !v) return;
  float cx0, cy0, cx1, cy1, vx0, vy0, vx1, vy1;
  Bounds(*content, cx0, cy0, cx1, cy1);
  Bounds(*v, vx0, vy0, vx1, vy1);
  if (cx1 - cx0 <= vx1 - vx0) {
    lo = hi = vx0 - cx0;  // short content sticks to the left
  } else {
    lo = vx1 - cx1;
    hi = vx0 - cx0;
  }
}

void ScrollRect::Clamp() {
  if (!content) return;
  float lo, hi;
  if (vertical) {
    RangeY(lo, hi);
    content->anchoredPosition.y += std::clamp(0.0f, lo, hi);
  }
  if (horizontal) {
    RangeX(lo, hi);
    content->anchoredPosition.x += std::clamp(0.0f, lo, hi);
  }
}

float ScrollRect::verticalNormalizedPosition() const {
  float lo, hi;
  RangeY(lo, hi);
  if (hi - lo <= 1e-4f) return 1;
  // Offset 0 is where the content is now; lo (top aligned) reads 1, hi (bottom aligned) reads 0.
  return Mathf::Clamp01((0 - hi) / (lo - hi));
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  if (!content) return;
  float lo, hi;
  RangeY(lo, hi);
  content->anchoredPosition.y += hi + (lo - hi) * Mathf::Clamp01(v);
}

void ScrollRect::ScrollToShow(const RectTransform& child) {
  RectTransform* v = View();
  if (!content || !v) return;
  float cx0, cy0, cx1, cy1, vx0, vy0, vx1, vy1;
  Bounds(child, cx0, cy0, cx1, cy1);
  Bounds(*v, vx0, vy0, vx1, vy1);
  if (vertical) {
    if (cy1 > vy1) content->anchoredPosition.y -= cy1 - vy1;
    else if (cy0 < vy0) content->anchoredPosition.y += vy0 - cy0;
  }
  if (horizontal) {
    if (cx0 < vx0) content->anchoredPosition.x += vx0 - cx0;
    else if (cx1 > vx1) content->anchoredPosition.x -= cx1 - vx1;
  }
  Clamp();
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!content) return;
  float s = content->ScaleFactor();
  if (vertical) content->anchoredPosition.y += e.delta.y / s;
  if (horizontal) content->anchoredPosition.x += e.delta.x / s;
  Clamp();
}

void ScrollRect::Scroll(Vector2 notches) {
  if (!content) return;
  // The wheel turned away from the player shows what is above: the content moves down.
  if (vertical) content->anchoredPosition.y -= notches.y * scrollSensitivity;
  if (horizontal) content->anchoredPosition.x -= notches.x * scrollSensitivity;
  Clamp();
}

void ScrollRect::Update() {
  Vector2 wheel = world().input().mouseScrollDelta();
  if (wheel.x == 0 && wheel.y == 0) return;
  RectTransform* v = View();
  if (!v || !content || !CanvasGroup::BlocksRaycastsAt(gameObject())) return;
  Vector3 mp = world().input().mousePosition();
  Vector2 at{mp.x, mp.y};
  if (!v->ContainsScreenPoint(at)) return;
  // A panel laid over this view takes the wheel away from it.
  if (Graphic* top = EventSystem::RaycastTop(world(), at)) {
    bool inside = false;
    for (Transform* t = &top->transform(); t && !inside; t = t->parent()) inside = t == &transform();
    if (!inside) return;
  }
  Scroll(wheel);
}

}  // namespace Engine
