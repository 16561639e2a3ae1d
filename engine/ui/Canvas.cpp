/*
 * Fits the canvas column into the screen in pixels, derives the scale factor from it, and divides
 * the one by the other for the size in canvas units.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"

namespace Engine {

Rect Canvas::screenRect() const {
  const World& w = world();
  float sw = static_cast<float>(std::max(0, w.screenWidth)), sh = static_cast<float>(std::max(0, w.screenHeight));
  float cw = maxAspect > 0 ? std::min(sw, std::floor(sh * maxAspect)) : sw;
  // Whole pixels, so the column's edges and what is drawn on it stay crisp.
  return {std::floor((sw - cw) / 2), 0, cw, sh};
}

float Canvas::scaleFactor() const {
  Rect r = screenRect();
  // Falling back to 1 keeps the division in canvasSize() finite when the screen or reference is
  // empty.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || r.width <= 0 || r.height <= 0) return 1;
  float sx = r.width / referenceResolution.x, sy = r.height / referenceResolution.y;
  if (scaleMode == ScaleMode::Expand) return std::min(sx, sy);
  // Blending logarithms lets opposite ratios cancel: sx 2 and sy 0.5 at m 0.5 give 1, not 1.25.
  float lw = std::log2(sx), lh = std::log2(sy);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

Vector2 Canvas::canvasSize() const {
  float s = scaleFactor();
  Rect r = screenRect();
  return {r.width / s, r.height / s};
}

}  // namespace Engine
