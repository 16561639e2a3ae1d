#pragma once
// Drags a content rectangle inside a viewport, clamped so the content never leaves a gap at
// either end; the viewport clips what scrolls out of it. The mouse wheel scrolls it while the
// pointer is over it and nothing that is not part of it lies on top.

#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class ScrollRect : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // the object's own rectangle when not set
  bool horizontal = false;
  bool vertical = true;
  // Canvas units moved per wheel notch.
  float scrollSensitivity = 40;

  // 0 = bottom/left end, 1 = top/right end of the scroll range.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);

  bool WantsDrag() const override { return true; }
  void OnBeginDrag(const PointerEventData&) override;
  void OnDrag(const PointerEventData& e) override;
  void Update() override;
  // Moves the content as a wheel turn of `notches` would (y > 0 brings the top into view).
  void Scroll(Vector2 notches);

  // Clamps the content into range (after content or viewport sizes change).
  void Clamp();
  // Scrolls as little as it takes to bring a rectangle of the content wholly into view (the
  // field the keyboard moved to).
  void ScrollToShow(const RectTransform& child);

 private:
  RectTransform* View() const;
  // Scroll range of the content's anchored position along y: [lo, hi].
  void RangeY(float& lo, float& hi) const;
  void RangeX(float& lo, float& hi) const;
};

}  // namespace Engine
