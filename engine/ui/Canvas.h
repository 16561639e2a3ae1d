#pragma once
// The root of a screen-space UI tree. Its rectangle covers the screen in canvas units: the
// screen in pixels divided by a scale factor that fits the reference resolution. Canvases draw
// over the world, in sortingOrder.
//
// A canvas laid out for portrait screens can keep to a centred column (`maxAspect`): on a
// wider screen it covers a full-height column that wide, and the world shows beside it.

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class Canvas : public Component {
 public:
  Canvas() { MarkKind(kCanvas); }

  enum class ScaleMode {
    // Blended between matching the width (0) and the height (1) of the reference.
    MatchWidthOrHeight,
    // The reference fits inside: the canvas is at least the reference in both directions and
    // larger in one, so a layout made for the reference is never cut.
    Expand,
  };

  Vector2 referenceResolution{540, 960};
  ScaleMode scaleMode = ScaleMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.5f;
  // Widest width over height the canvas covers; 0 covers the whole screen.
  float maxAspect = 0;
  int sortingOrder = 0;

  float scaleFactor() const;
  // Canvas size in canvas units.
  Vector2 canvasSize() const;
  // The part of the screen the canvas covers, in pixels (bottom-left origin).
  Rect screenRect() const;
};

}  // namespace Engine
