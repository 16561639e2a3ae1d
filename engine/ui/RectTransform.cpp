/*
 * Works out sizes, matrices and screen bounds from anchors, pivot, offset and size delta, afresh
 * from the parent chain on each call with nothing cached. size() resolves the anchors against
 * ParentSize(), rect() shifts the result by the pivot, and LocalToCanvas() multiplies the matrices
 * from the root down. The screen queries then add the root canvas's scale and corner. An object
 * whose parent is no RectTransform ends the recursion.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"

namespace Engine {

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

void RectTransform::Place(Vector2 anchor, Vector2 position, Vector2 sz) {
  // Equal anchors span nothing, so size() gives exactly sz. Sharing the point with the pivot makes
  // like corners meet: {1, 1} at offset 0 puts this top right corner on the parent's.
  anchorMin = anchorMax = pivot = anchor;
  anchoredPosition = position;
  sizeDelta = sz;
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* found = nullptr;
  // The walk goes on after a hit, so the topmost canvas wins over nested ones.
  for (const Transform* t = this; t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}

float RectTransform::ScaleFactor() const {
  Canvas* c = rootCanvas();
  return c ? c->scaleFactor() : 1.0f;
}

Vector2 RectTransform::ScreenOrigin() const {
  Canvas* c = rootCanvas();
  if (!c) return {};
  Rect r = c->screenRect();
  return {r.x, r.y};
}

Rect RectTransform::ParentRect(const RectTransform& p) const {
  Rect pr = p.rect();
  if (!fillScreen || dynamic_cast<const RectTransform*>(p.parent())) return pr;
  const Canvas* c = p.gameObject().GetComponent<Canvas>();
  if (!c) return pr;
  // The screen in the root's space: the canvas's column widened to the window's edges.
  const World& w = gameObject().world();
  Rect column = c->screenRect();
  float s = c->scaleFactor();
  // With the column at 200 px, scale 2, pr.x -150 and a 1000 px window, the left edge is -150 -
  // 100 = -250 and the width 500.
  return {pr.x - column.x / s, pr.y - column.y / s, static_cast<float>(w.screenWidth) / s,
          static_cast<float>(w.screenHeight) / s};
}

Vector2 RectTransform::ParentSize() const {
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) {
    Rect pr = ParentRect(*p);
    return {pr.width, pr.height};
  }
  World& w = gameObject().world();
  if (auto* c = gameObject().GetComponent<Canvas>()) return c->canvasSize();
  return {static_cast<float>(w.screenWidth), static_cast<float>(w.screenHeight)};
}

Vector2 RectTransform::size() const {
  // A root canvas always covers the screen.
  if (!dynamic_cast<const RectTransform*>(parent()))
    if (auto* c = gameObject().GetComponent<Canvas>()) return c->canvasSize();
  Vector2 ps = ParentSize();
  // Anchors 0 to 1 on a parent 400 wide with sizeDelta.x -20 give 380.
  return {(anchorMax.x - anchorMin.x) * ps.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * ps.y + sizeDelta.y};
}

Rect RectTransform::rect() const {
  Vector2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Affine2 RectTransform::LocalToCanvas() const {
  auto* p = dynamic_cast<const RectTransform*>(parent());
  Affine2 spin = Affine2::Rotate(localRotation.eulerAngles().z) * Affine2::Scale({localScale.x, localScale.y});
  if (!p) {
    // Canvas space has its origin at the bottom left of the screen.
    Vector2 s = size();
    Vector2 at{pivot.x * s.x, pivot.y * s.y};
    if (!gameObject().GetComponent<Canvas>()) at = at + anchoredPosition;
    return Affine2::Translate(at) * spin;
  }
  Rect pr = ParentRect(*p);
  Vector2 ps{pr.width, pr.height};
  // Where the pivot sits in the parent's space: between the anchors, by the pivot, plus the offset.
  Vector2 amin{pr.x + anchorMin.x * ps.x, pr.y + anchorMin.y * ps.y};
  Vector2 amax{pr.x + anchorMax.x * ps.x, pr.y + anchorMax.y * ps.y};
  // The pivot sits between the anchor points, by the pivot, plus the anchored offset.
  Vector2 at{amin.x + (amax.x - amin.x) * pivot.x + anchoredPosition.x,
             amin.y + (amax.y - amin.y) * pivot.y + anchoredPosition.y};
  // The rightmost matrix acts first: scale, turn about the pivot, move into the parent, then the
  // parent's own chain.
  return p->LocalToCanvas() * Affine2::Translate(at) * spin;
}

std::array<Vector2, 4> RectTransform::CanvasCorners() const {
  Affine2 m = LocalToCanvas();
  Rect r = rect();
  return {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.height}), m.Apply({r.x + r.width, r.y + r.height}),
          m.Apply({r.x + r.width, r.y})};
}

Rect RectTransform::ScreenRect() const {
  auto c = CanvasCorners();
  float s = ScaleFactor();
  // A turned rectangle can have its extremes at any corner, so the bounds are searched for.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  Vector2 o = ScreenOrigin();
  return {o.x + x0 * s, o.y + y0 * s, (x1 - x0) * s, (y1 - y0) * s};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  float s = ScaleFactor();
  Affine2 inv;
  // A scale of zero has no inverse; such a rectangle contains no point.
  if (!LocalToCanvas().Invert(inv)) return false;
  Vector2 local = inv.Apply((screen - ScreenOrigin()) / s);
  Rect r = rect();
  return r.Contains(local);
}

void RectTransform::AdoptFrom(Transform& old) {
  Transform::AdoptFrom(old);
  // A UI object placed by the builder through its plain transform keeps that place.
  anchoredPosition = {old.localPosition.x, old.localPosition.y};
  // Zeroed so the offset is not held in two places.
  localPosition = {};
}

}  // namespace Engine
