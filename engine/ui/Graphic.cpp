/*
 * Shared drawing and hit-testing for UI graphics. Subclasses get their final colour from drawColor
 * and can emit a quad through AddQuad, while Raycast tests the plain rectangle unless overridden.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

// Null when the object carries a plain Transform, in which case Raycast reports a miss.
RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

Color Graphic::drawColor(float groupAlpha) const {
  Color c = color * tint;
  c.a *= groupAlpha;
  return c;
}

bool Graphic::Raycast(Vector2 screen) const {
  auto* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screen);
}

void Graphic::AddQuad(std::vector<DrawCommand>& out, const UiDrawContext& ctx, const Vector2 corners[4], Rect uv,
                      Color c, std::shared_ptr<const Texture> tex, const void* source) {
  DrawCommand cmd;
  cmd.texture = std::move(tex);
  cmd.layer = 1;
  cmd.sortingOrder = ctx.sortingOrder;
  cmd.source = source;
  if (ctx.clip) {
    // Device clip rectangles have their origin at the top left.
    float top = ctx.canvasToDevice.ty - (ctx.clip->y + ctx.clip->height);
    cmd.clip = Rect{ctx.clip->x, top, ctx.clip->width, ctx.clip->height};
  }
  // Same corner order as the positions; the bottom corners take the larger v because v grows
  // downwards.
  const Vector2 uvs[4] = {{uv.x, uv.y + uv.height}, {uv.x, uv.y}, {uv.x + uv.width, uv.y},
                          {uv.x + uv.width, uv.y + uv.height}};
  cmd.vertices.reserve(4);
  for (int i = 0; i < 4; ++i) cmd.vertices.push_back({ctx.canvasToDevice.Apply(corners[i]), c, uvs[i]});
  cmd.indices = {0, 1, 2, 0, 2, 3};
  out.push_back(std::move(cmd));
}

}  // namespace Engine
