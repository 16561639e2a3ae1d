#pragma once
// A UI rectangle: anchors in the parent's rectangle, a pivot, an anchored position and a size
// delta, in canvas units (origin bottom left, y up). The anchored position is the authority for
// where a UI object sits; localRotation (about z) and localScale turn and scale it about its
// pivot, so punches and spinners work on UI the same way as on sprites.

#include <array>

#include "engine/Transform.h"
#include "engine/ui/Affine2.h"

namespace Engine {

class Canvas;

class RectTransform : public Transform {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};
  // On a child of a root canvas: its anchors span the whole screen rather than the canvas's
  // column (the dim behind a pop-up covers the window).
  bool fillScreen = false;

  // Fills the parent (anchors at the corners, no offsets).
  void Stretch();
  // Anchors and pivot at one point of the parent (0..1 each), at an offset, with a fixed size.
  void Place(Vector2 anchor, Vector2 position, Vector2 size);

  // Width and height in canvas units.
  Vector2 size() const;
  // The rectangle in its own space, relative to the pivot.
  Rect rect() const;
  // Own space -> canvas space.
  Affine2 LocalToCanvas() const;
  // Corners in canvas units: bottom left, top left, top right, bottom right.
  std::array<Vector2, 4> CanvasCorners() const;
  // Axis-aligned bounds in screen pixels, origin bottom left (the input convention).
  Rect ScreenRect() const;
  // Whether a screen point (bottom-left origin) falls inside the (possibly rotated) rectangle.
  bool ContainsScreenPoint(Vector2 screen) const;
  // Canvas-unit to screen-pixel factor of the canvas this rectangle is on (1 without one).
  float ScaleFactor() const;
  // Where canvas space's origin lies on the screen, in pixels (the root canvas's corner).
  Vector2 ScreenOrigin() const;
  // The root canvas above (or on) this object; none when it is not under a canvas.
  Canvas* rootCanvas() const;

  void AdoptFrom(Transform& old) override;

 private:
  Vector2 ParentSize() const;
  // The parent's rectangle in its own space, as this rectangle's anchors see it.
  Rect ParentRect(const RectTransform& parent) const;
};

}  // namespace Engine
