#pragma once
// The root of a screen-space UI tree. Its rectangle covers the screen in canvas units: the
// screen in pixels divided by a scale factor that fits the reference resolution, blended
// between matching width (0) and height (1). Canvases draw over the world, in sortingOrder.

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class Canvas : public Component {
 public:
  Canvas() { MarkKind(kCanvas); }
  Vector2 referenceResolution{540, 960};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;

  float scaleFactor() const;
  // Canvas size in canvas units.
  Vector2 canvasSize() const;
};

}  // namespace Engine
