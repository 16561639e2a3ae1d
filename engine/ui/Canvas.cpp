/*
 * Converts between screen pixels and canvas units, with canvasSize dividing the screen by the
 * factor from scaleFactor.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/World.h"

namespace Engine {

float Canvas::scaleFactor() const {
  World& w = world();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w.screenWidth <= 0 || w.screenHeight <= 0)
    return 1;
  // Blending logarithms keeps opposite ratios balanced: width ratio 2 and height ratio 0.5 at
  // match 0.5 give exp2(0) = 1.
  float lw = std::log2(static_cast<float>(w.screenWidth) / referenceResolution.x);
  float lh = std::log2(static_cast<float>(w.screenHeight) / referenceResolution.y);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

Vector2 Canvas::canvasSize() const {
  float s = scaleFactor();
  return {static_cast<float>(world().screenWidth) / s, static_cast<float>(world().screenHeight) / s};
}

}  // namespace Engine
