#pragma once
// A light source. There is no lighting model: the renderer draws a point light as an additive
// round glow of `range` world units across, tinted by `color` and brightened by `intensity`.

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

enum class LightType { Point = 0, Directional = 1 };

class Light : public Component {
 public:
  LightType type = LightType::Point;
  Color color = Color::white();
  float intensity = 1;
  float range = 5;
  int sortingOrder = 0;  // drawn with the sprites of this order, after them
};

}  // namespace Engine
