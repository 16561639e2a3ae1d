/*
 * Paints the icon in floating-point colour at four times the wanted size, then averages it down to
 * packed pixels. PaintGameIcon fills a rounded square on a PixelCanvas, copies it into a Color
 * buffer and lays three cube sprites on it through Draw, which samples the texture and blends each
 * sample with Over. Colours are held with straight alpha, so the steps that mix them weight by
 * alpha and divide it out again.
 */
#include "art/GameIcon.h"

#include <algorithm>
#include <cmath>

#include "art/GameArt.h"
#include "engine/render/PixelCanvas.h"

namespace Korvane::App {

using Engine::Color;
using Engine::PixelCanvas;
using Engine::Vector2;

namespace {

Color FromPixel(uint32_t p) {
  return {static_cast<float>(p & 0xFF) / 255.0f, static_cast<float>((p >> 8) & 0xFF) / 255.0f,
          static_cast<float>((p >> 16) & 0xFF) / 255.0f, static_cast<float>(p >> 24) / 255.0f};
}

// Straight-alpha "over".
void Over(Color& dst, const Color& src) {
  // Half-transparent over half-transparent gives 0.5 + 0.5 * 0.5 = 0.75, of which the source
  // supplies two thirds.
  float a = src.a, outA = a + dst.a * (1 - a);
  // With both sides clear there is no colour to mix and the divisions below would be by zero.
  if (outA <= 1e-6f) return;
  dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
  dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
  dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
  dst.a = outA;
}

// Draws the whole of `sprite` into the square at (x0, y0) with side `side`, sampling its texture
// bilinearly.
void Draw(std::vector<Color>& px, int n, const Engine::SpritePtr& sprite, float x0, float y0, float side) {
  if (!sprite || !sprite->texture) return;
  const Engine::Texture& t = *sprite->texture;
  const std::vector<uint32_t>& tex = t.Pixels();
  if (tex.empty()) return;
  auto at = [&](int x, int y) {
    // Bilinear neighbours can lie one texel outside the texture; clamping repeats the edge texel
    // there.
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
    return FromPixel(tex[static_cast<size_t>(y) * t.width + x]);
  };
  int ya = std::max(0, static_cast<int>(y0)), yb = std::min(n, static_cast<int>(std::ceil(y0 + side)));
  int xa = std::max(0, static_cast<int>(x0)), xb = std::min(n, static_cast<int>(std::ceil(x0 + side)));
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      // Maps pixel centres to texel centres: at two pixels per texel the first pixel lands on 0.5
      // / 2 - 0.5 = -0.25.
      float u = (static_cast<float>(x) + 0.5f - x0) / side * static_cast<float>(t.width) - 0.5f;
      float v = (static_cast<float>(y) + 0.5f - y0) / side * static_cast<float>(t.height) - 0.5f;
      // The loop bounds are rounded outwards, so some pixel centres may fall outside the sprite.
      if (u < -0.5f || v < -0.5f || u > static_cast<float>(t.width) - 0.5f || v > static_cast<float>(t.height) - 0.5f)
        continue;
      int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
      float fu = u - static_cast<float>(iu), fv = v - static_cast<float>(iv);
      Color c00 = at(iu, iv), c10 = at(iu + 1, iv), c01 = at(iu, iv + 1), c11 = at(iu + 1, iv + 1);
      // Weighted by alpha, so transparent texels bring no colour of their own into the edge.
      float w[4] = {(1 - fu) * (1 - fv) * c00.a, fu * (1 - fv) * c10.a, (1 - fu) * fv * c01.a, fu * fv * c11.a};
      // The four bilinear factors add up to 1, so this sum is the interpolated alpha.
      float a = w[0] + w[1] + w[2] + w[3];
      if (a <= 0) continue;
      Color s{(c00.r * w[0] + c10.r * w[1] + c01.r * w[2] + c11.r * w[3]) / a,
              (c00.g * w[0] + c10.g * w[1] + c01.g * w[2] + c11.g * w[3]) / a,
              (c00.b * w[0] + c10.b * w[1] + c01.b * w[2] + c11.b * w[3]) / a, a};
      Over(px[static_cast<size_t>(y) * n + x], s);
    }
}

}  // namespace

std::vector<uint32_t> PaintGameIcon(int size) {
  size = std::max(1, size);
  // Drawn four times larger and averaged down, so even the smallest size has soft edges.
  const int k = 4, n = size * k;
  const float s = static_cast<float>(n);
  PixelCanvas back(n, n);
  const Color top = GameArt::Palette::blue, bottom = GameArt::Palette::navy;
  auto square = [s](Vector2 p) { return PixelCanvas::Box(p, {s / 2, s / 2}, {s * 0.47f, s * 0.47f}, s * 0.2f); };
  back.Fill(square, [&](Vector2 p, float) { return Color::Lerp(top, bottom, std::clamp(p.y / s, 0.0f, 1.0f)); }, k);
  // The ring lies inside the edge, from 0.004s to 0.020s deep, centred on 0.012s.
  back.Fill([&](Vector2 p) { return std::fabs(square(p) + s * 0.012f) - s * 0.008f; }, Color(1, 1, 1, 0.18f), k);

  std::vector<Color> px(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) px[static_cast<size_t>(y) * n + x] = back.At(x, y);
  const GameArt& art = GameArt::Get();
  const float cube = s * 0.40f;
  Draw(px, n, art.Cube(1), s * 0.5f - cube * 1.02f, s * 0.50f, cube);
  Draw(px, n, art.Cube(5), s * 0.5f + cube * 0.02f, s * 0.50f, cube);
  // Drawn last to stand in front: its bottom edge at 0.516s overlaps the lower two cubes, which
  // start at 0.50s, by 0.016s.
  Draw(px, n, art.Cube(3), s * 0.5f - cube * 0.5f, s * 0.50f - cube * 0.96f, cube);

  std::vector<uint32_t> out(static_cast<size_t>(size) * size);
  auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Averaged by alpha, as above.
      float r = 0, g = 0, b = 0, a = 0;
      for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx) {
          const Color& c = px[static_cast<size_t>(y * k + dy) * n + (x * k + dx)];
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      // If 8 of the 16 samples are opaque red and the rest clear, the result is full red at alpha
      // 0.5, not a darkened red.
      Color c = a > 0 ? Color(r / a, g / a, b / a, a / (k * k)) : Color::clear();
      out[static_cast<size_t>(y) * size + x] = byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
    }
  return out;
}

}  // namespace Korvane::App
