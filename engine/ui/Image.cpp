/*
 * Builds the mesh for one image and appends it as a single draw command. Populate works in the
 * rectangle's local space, where y points up, and MeshBuilder transforms each vertex to device
 * space as it is added. The rectangle is first fitted to the sprite's aspect if asked, then drawn
 * as nine slices, a partial fill or one plain quad. Texture coordinates run from the top, so each
 * path flips v against local y.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

// Builds one draw command from quads and fans given in the image's own space.
struct MeshBuilder {
  DrawCommand& cmd;
  Affine2 toDevice;
  Color color;

  void Vert(Vector2 p, Vector2 uv) { cmd.vertices.push_back({toDevice.Apply(p), color, uv}); }
  // Local rectangle `r` with texture rectangle `uv` (uv y from the top).
  void Quad(Rect r, Rect uv) {
    // Indices are relative to the vertices already present, which lets several quads share one
    // command.
    int base = static_cast<int>(cmd.vertices.size());
    Vert({r.x, r.y}, {uv.x, uv.y + uv.height});
    Vert({r.x, r.y + r.height}, {uv.x, uv.y});
    Vert({r.x + r.width, r.y + r.height}, {uv.x + uv.width, uv.y});
    Vert({r.x + r.width, r.y}, {uv.x + uv.width, uv.y + uv.height});
    for (int i : {0, 1, 2, 0, 2, 3}) cmd.indices.push_back(base + i);
  }
};

// Turns the sprite's pixel rectangle into 0..1 texture coordinates; without a usable texture size
// it falls back to the full range and avoids dividing by zero.
Rect SpriteUV(const Sprite& s) {
  if (!s.texture || s.texture->width <= 0 || s.texture->height <= 0) return {0, 0, 1, 1};
  float tw = static_cast<float>(s.texture->width), th = static_cast<float>(s.texture->height);
  return {s.rect.x / tw, s.rect.y / th, s.rect.width / tw, s.rect.height / th};
}

// Point on the border of `r` in direction `deg` (0 = up, clockwise) from its centre.
Vector2 RayToBorder(Rect r, float deg) {
  float a = deg * Mathf::Deg2Rad;
  Vector2 dir{std::sin(a), std::cos(a)};
  Vector2 c = r.center();
  float hx = r.width / 2, hy = r.height / 2;
  // A direction parallel to an axis never meets that pair of sides, so its distance is made huge
  // instead of dividing by nearly zero.
  float tx = std::fabs(dir.x) > 1e-6f ? hx / std::fabs(dir.x) : 1e30f;
  float ty = std::fabs(dir.y) > 1e-6f ? hy / std::fabs(dir.y) : 1e30f;
  // The nearer side is the one hit. For a 200 by 100 rectangle at 45 degrees, tx is about 141 and
  // ty about 71, so the point lies on the top edge, 50 right of and 50 above the centre.
  float t = std::min(tx, ty);
  return c + dir * t;
}

}  // namespace

void Image::Populate(std::vector<DrawCommand>& out, const UiDrawContext& ctx) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  if (r.width <= 0 || r.height <= 0) return;
  Color c = drawColor(ctx.alpha);
  // Nearly transparent images emit nothing, which saves a draw command.
  if (c.a <= 0.001f) return;

  DrawCommand cmd;
  cmd.layer = 1;
  cmd.sortingOrder = ctx.sortingOrder;
  cmd.source = this;
  if (sprite) cmd.texture = sprite->texture;
  if (ctx.clip) {
    float top = ctx.canvasToDevice.ty - (ctx.clip->y + ctx.clip->height);
    cmd.clip = Rect{ctx.clip->x, top, ctx.clip->width, ctx.clip->height};
  }
  MeshBuilder mb{cmd, ctx.canvasToDevice * rt->LocalToCanvas(), c};
  Rect uv = sprite ? SpriteUV(*sprite) : Rect{0, 0, 1, 1};

  if (preserveAspect && sprite && sprite->rect.width > 0 && sprite->rect.height > 0) {
    float aspect = sprite->rect.width / sprite->rect.height;
    // The spare space is shared out by the pivot. A square sprite in a 200 by 100 rectangle
    // becomes 100 wide and, with pivot.x 0.5, moves right by 50.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * rt->pivot.x;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * rt->pivot.y;
      r.height = h;
    }
  }

  bool sliced = type == Type::Sliced && sprite &&
                (sprite->borderLeft > 0 || sprite->borderRight > 0 || sprite->borderTop > 0 || sprite->borderBottom > 0);
  if (sliced) {
    // Canvas units per border pixel: 100 pixels per unit with multiplier 1 gives 1, and 200 gives
    // 0.5. The max keeps a zero or tiny value from blowing up the division.
    float unit = 100.0f / std::max(1.0f, sprite->pixelsPerUnit) * pixelsPerUnitMultiplier;
    float bl = sprite->borderLeft * unit, br = sprite->borderRight * unit;
    float bb = sprite->borderBottom * unit, bt = sprite->borderTop * unit;
    // Shrink the borders together when the rectangle is smaller than they are.
    float sx = (bl + br) > r.width ? r.width / (bl + br) : 1.0f;
    float sy = (bb + bt) > r.height ? r.height / (bb + bt) : 1.0f;
    bl *= sx, br *= sx, bb *= sy, bt *= sy;
    float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
    float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
    float tw = static_cast<float>(sprite->texture ? sprite->texture->width : 1);
    float th = static_cast<float>(sprite->texture ? sprite->texture->height : 1);
    // Texture cuts use the unscaled border pixels, so a shrunken border still shows its whole
    // strip of the sprite.
    float us[4] = {uv.x, uv.x + sprite->borderLeft / tw, uv.x + uv.width - sprite->borderRight / tw, uv.x + uv.width};
    // Texture v runs from the top, local y from the bottom.
    float vs[4] = {uv.y + uv.height, uv.y + uv.height - sprite->borderBottom / th, uv.y + sprite->borderTop / th, uv.y};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // Skips empty cells, such as a side without a border or a centre squeezed out by the
        // shrinking above.
        if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
        // vs falls as j rises, so vs[j + 1] is the cell's top edge in the texture and the height
        // comes out positive.
        mb.Quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]});
      }
  } else if (type == Type::Filled) {
    float f = Mathf::Clamp01(fillAmount);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      Rect q = r, quv = uv;
      // Position and texture are cut by the same fraction, so the sprite is cropped rather than
      // squashed. At 0.25, a 200-wide image draws 50 units; from origin 1 they start at x + 150
      // and u at three quarters.
      q.width = r.width * f;
      quv.width = uv.width * f;
      if (fillOrigin == 1) {
        q.x = r.x + r.width - q.width;
        quv.x = uv.x + uv.width - quv.width;
      }
      mb.Quad(q, quv);
    } else if (fillMethod == FillMethod::Vertical) {
      Rect q = r, quv = uv;
      q.height = r.height * f;
      quv.height = uv.height * f;
      if (fillOrigin == 1) {
        q.y = r.y + r.height - q.height;  // from the top
      } else {
        quv.y = uv.y + uv.height - quv.height;  // bottom rows of the texture
      }
      mb.Quad(q, quv);
    } else {
      // A fan from the centre, swept from the top.
      float start = 90.0f * static_cast<float>(fillOrigin);
      float sweep = 360.0f * f * (fillClockwise ? 1.0f : -1.0f);
      auto toUV = [&](Vector2 p) {
        return Vector2{uv.x + (p.x - r.x) / r.width * uv.width, uv.y + (1 - (p.y - r.y) / r.height) * uv.height};
      };
      // One triangle per 10 degrees at most, and at least two: a quarter fill sweeps 90 degrees in
      // 9 steps.
      int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 10.0f)));
      Vector2 centre = r.center();
      int base = static_cast<int>(cmd.vertices.size());
      mb.Vert(centre, toUV(centre));
      // Runs to steps inclusive, because n triangles need n + 1 rim points; a full circle repeats
      // its first point at the end.
      for (int i = 0; i <= steps; ++i) {
        Vector2 p = RayToBorder(r, start + sweep * static_cast<float>(i) / static_cast<float>(steps));
        mb.Vert(p, toUV(p));
      }
      for (int i = 0; i < steps; ++i) {
        cmd.indices.push_back(base);
        cmd.indices.push_back(base + 1 + i);
        cmd.indices.push_back(base + 2 + i);
      }
    }
  } else {
    mb.Quad(r, uv);
  }
  // A sliced image may have skipped all its cells, and an empty command is not worth sending.
  if (!cmd.indices.empty()) out.push_back(std::move(cmd));
}

}  // namespace Engine
