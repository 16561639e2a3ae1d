#pragma once
// Builds one frame's draw commands from a World and hands them to a RenderDevice: the world's
// sprites through the main camera, sorted by sorting order (ties keep creation order), then every
// canvas on top in its own order.

#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/render/RenderDevice.h"

namespace Engine {

class World;
class TextRasterizer;

// How world units map to the screen: an orthographic view of `2 * orthographicSize` units
// vertically, centred on `position`.
struct WorldView {
  Vector2 position;
  float orthographicSize = 5;
  // Where the view maps to on the screen (pixels, bottom-left origin); empty: the whole screen.
  // The world still draws over the whole screen around it.
  Rect viewport;
  Color background{0.1f, 0.1f, 0.15f, 1};
};

class FrameRenderer {
 public:
  // Where the world view comes from each frame; unset, the main camera (or the default view
  // when there is none).
  std::function<bool(World&, WorldView&)> viewProvider;

  // The frame's commands, in drawing order.
  void Collect(World& world, std::vector<DrawCommand>& out, TextRasterizer* text);
  // Collect, then BeginFrame / Draw each / EndFrame.
  void Render(World& world, RenderDevice& device, TextRasterizer* text);

  const WorldView& lastView() const { return view_; }

 private:
  void CollectSprites(World& world, std::vector<DrawCommand>& out);
  WorldView view_;
  std::vector<DrawCommand> frame_;
};

}  // namespace Engine
