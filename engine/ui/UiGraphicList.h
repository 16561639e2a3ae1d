#pragma once
// Every visible UI graphic of a world in drawing order (canvases by sorting order, then the
// hierarchy depth first), with what the canvas groups and masks above it say. Both drawing and
// tap routing walk this one list, so what you see on top is what you tap.

#include <optional>
#include <vector>

#include "engine/Math.h"

namespace Engine {

class Canvas;
class Graphic;
class World;

struct UiGraphicItem {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  float alpha = 1;
  bool blocksRaycasts = true;
  std::optional<Rect> clip;  // screen pixels, origin bottom left
};

void CollectUiGraphics(World& world, std::vector<UiGraphicItem>& out);

}  // namespace Engine
