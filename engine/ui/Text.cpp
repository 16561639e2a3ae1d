/*
 * Measures a string and draws it as one textured quad, or two with a shadow. The rasteriser works
 * in device pixels and the layout in canvas units, so sizes are multiplied by the scale factor on
 * the way in and divided by it on the way out.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/render/TextRasterizer.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
// Counts the UTF-8 bytes that are not continuation bytes (10xxxxxx), so a two-byte letter counts
// once.
int CodePoints(const std::string& s) {
  int n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}
}  // namespace

Vector2 Text::Measure(const std::string& s) const {
  float scale = 1;
  if (auto* rt = rectTransform()) scale = rt->ScaleFactor();
  if (auto* r = TextRasterizer::Current()) {
    // Rounded to whole pixels as in Populate, so measured and drawn sizes agree: size 28 at scale
    // 1.5 is 42 pixels.
    int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    return r->Measure(s, px, bold) / scale;
  }
  // Without fonts: a fixed advance, so layouts and carets stay predictable in tests.
  return {0.55f * static_cast<float>(fontSize) * static_cast<float>(CodePoints(s)), 1.2f * static_cast<float>(fontSize)};
}

void Text::Populate(std::vector<DrawCommand>& out, const UiDrawContext& ctx) {
  if (text.empty() || !ctx.text) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Color c = drawColor(ctx.alpha);
  if (c.a <= 0.001f) return;
  Rect r = rt->rect();
  float s = ctx.scaleFactor;
  // The enum runs row by row, three per row: MiddleRight is 5, so h = 2 (right) and v = 1
  // (middle).
  int h = static_cast<int>(alignment) % 3;
  int v = static_cast<int>(alignment) / 3;
  TextStyle style;
  style.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * s)));
  style.bold = bold;
  style.wrapWidth = wrap ? std::max(1, static_cast<int>(r.width * s)) : 0;
  style.align = h;
  auto tex = ctx.text->Render(text, style);
  if (!tex) return;
  float w = static_cast<float>(tex->width) / s, th = static_cast<float>(tex->height) / s;
  float x = h == 0 ? r.x : h == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
  float y = v == 0 ? r.y + r.height - th : v == 1 ? r.y + (r.height - th) / 2 : r.y;
  // Snap to whole device pixels so glyphs stay crisp.
  x = std::round(x * s) / s;
  y = std::round(y * s) / s;
  Affine2 m = rt->LocalToCanvas();
  auto quad = [&](Vector2 off, Color col) {
    Vector2 corners[4] = {m.Apply({x + off.x, y + off.y}), m.Apply({x + off.x, y + th + off.y}),
                          m.Apply({x + w + off.x, y + th + off.y}), m.Apply({x + w + off.x, y + off.y})};
    AddQuad(out, ctx, corners, {0, 0, 1, 1}, col, tex, this);
  };
  if (shadowColor.a > 0) {
    Color sc = shadowColor;
    // The shadow fades with the text, and it is queued first so that the glyphs cover it.
    sc.a *= c.a;
    quad(shadowOffset, sc);
  }
  quad({0, 0}, c);
}

}  // namespace Engine
