#pragma once
// A region of a texture with a pivot and a pixels-per-unit scale, shared read-only.

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace Engine {

struct Sprite {
  std::string name;
  std::shared_ptr<const Texture> texture;
  Rect rect;                  // in texture pixels, origin top left
  Vector2 pivot{0.5f, 0.5f};  // 0..1 of the rect, from the bottom left
  float pixelsPerUnit = 100;
  // Nine-slice borders in pixels (left, bottom, right, top), for sliced images.
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;

  // Size in world units at scale 1.
  Vector2 worldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace Engine
