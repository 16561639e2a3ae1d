#pragma once
// Draws a sprite (or a plain colour without one) in its rectangle: stretched, nine-sliced by
// the sprite's borders, or filled part-way (a progress bar, a radial timer).

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  SpritePtr sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;     // 0..1
  int fillOrigin = 0;       // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 top
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Sliced borders are drawn at this many canvas units per sprite pixel.
  float pixelsPerUnitMultiplier = 1;

  void Populate(std::vector<DrawCommand>& out, const UiDrawContext& ctx) override;
};

}  // namespace Engine
