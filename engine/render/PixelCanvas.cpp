/*
 * Paints soft-edged shapes on a grid of float colours and packs the result into 8-bit texture
 * pixels. A shape is a function giving a point's signed distance to its outline in pixels,
 * negative inside, with y growing downwards; the functions at the end compute such distances for
 * use in Fill and Cut. Fill lays colour over what is there and Cut takes alpha away, so the order
 * of calls shapes the picture. CopyTo does the packing for both immediate and deferred textures.
 */
#include "engine/render/PixelCanvas.h"

#include <algorithm>
#include <cmath>

namespace Engine {

PixelCanvas::PixelCanvas(int width, int height)
    : w_(std::max(1, width)), h_(std::max(1, height)), px_(static_cast<size_t>(w_) * h_, Color::clear()) {}

bool PixelCanvas::skipEmptyTiles = true;

void PixelCanvas::Fill(const Sdf& sdf, const Paint& paint, float softness) {
  float soft = std::max(0.01f, softness);
  auto pixel = [&](int x, int y) {
    Vector2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
    float d = sdf(p);
    // Coverage ramps across the outline over `soft` pixels: at softness 1, d of -0.5 gives 1, 0
    // gives 0.5 and 0.5 gives 0.
    float cover = Mathf::Clamp01(0.5f - d / soft);
    if (cover <= 0) return;
    Color src = paint(p, d);
    float a = src.a * cover;
    if (a <= 0) return;
    Color& dst = px_[static_cast<size_t>(y) * w_ + x];
    // Half-opaque paint on a half-opaque pixel gives 0.75. Dividing by outA undoes the alpha
    // weighting, and dst.a is written last because the colour lines need its old value.
    float outA = a + dst.a * (1 - a);
    if (outA <= 1e-6f) return;
    dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
  };
  // Shapes are distances that change by at most about a pixel per pixel, so a tile whose centre
  // lies well outside one has no pixel inside it: most of a canvas is passed over that way.
  constexpr int kTile = 8;
  // Half the soft band, plus a tile's half diagonal (about 5.66) stretched by 1.2 for inexact
  // distances, plus half a pixel: about 7.8 at softness 1. A shape whose distance changes faster
  // than that allows could lose pixels.
  const float reach = 0.5f * soft + 1.2f * (kTile * 0.7072f) + 0.5f;
  for (int ty = 0; ty < h_; ty += kTile)
    for (int tx = 0; tx < w_; tx += kTile) {
      int x1 = std::min(w_, tx + kTile), y1 = std::min(h_, ty + kTile);
      if (skipEmptyTiles && sdf({static_cast<float>(tx + x1) * 0.5f, static_cast<float>(ty + y1) * 0.5f}) > reach)
        continue;
      for (int y = ty; y < y1; ++y)
        for (int x = tx; x < x1; ++x) pixel(x, y);
    }
}

void PixelCanvas::Fill(const Sdf& sdf, Color c, float softness) {
  Fill(
      sdf, [c](Vector2, float) { return c; }, softness);
}

void PixelCanvas::Cut(const Sdf& sdf, float softness) {
  float soft = std::max(0.01f, softness);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      Vector2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      float cover = Mathf::Clamp01(0.5f - sdf(p) / soft);
      px_[static_cast<size_t>(y) * w_ + x].a *= 1 - cover;
    }
}

std::shared_ptr<Texture> PixelCanvas::ToTexture(const std::string& name) const {
  auto t = std::make_shared<Texture>(name, w_, h_);
  CopyTo(t->pixels);
  return t;
}

void PixelCanvas::CopyTo(std::vector<uint32_t>& out) const {
  out.resize(px_.size());
  // Clamping keeps one channel from spilling into the next when packed; adding 0.5 rounds to
  // nearest, so 0.5 becomes 128.
  auto byte = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  for (size_t i = 0; i < px_.size(); ++i) {
    const Color& c = px_[i];
    out[i] = byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
  }
}

std::shared_ptr<Texture> PixelCanvas::PaintLater(const std::string& name, int width, int height,
                                                 std::function<void(PixelCanvas&)> paint) {
  // The same clamp as the constructor's, so texture and canvas agree on the pixel count. The
  // painter is kept for later, so anything it refers to must outlive this call.
  int w = std::max(1, width), h = std::max(1, height);
  auto t = std::make_shared<Texture>(name, w, h, [w, h, paint = std::move(paint)](std::vector<uint32_t>& pixels) {
    PixelCanvas canvas(w, h);
    paint(canvas);
    canvas.CopyTo(pixels);
  });
  Texture::TrackPainted(t);
  return t;
}

float PixelCanvas::Circle(Vector2 p, Vector2 c, float r) { return Vector2::Distance(p, c) - r; }

float PixelCanvas::Box(Vector2 p, Vector2 c, Vector2 half, float radius) {
  // Measured from a box shrunk by `radius`, which is taken off again at the end to round the
  // corners. With half (10, 5) and radius 2, a point 13 to the right has qx 5 and qy -3, giving 5
  // - 2 = 3.
  float qx = std::fabs(p.x - c.x) - half.x + radius;
  float qy = std::fabs(p.y - c.y) - half.y + radius;
  float outside = Vector2{std::max(qx, 0.0f), std::max(qy, 0.0f)}.magnitude();
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float PixelCanvas::Segment(Vector2 p, Vector2 a, Vector2 b, float r) {
  Vector2 pa = p - a, ba = b - a;
  float len2 = ba.x * ba.x + ba.y * ba.y;
  // Clamping to the ends gives round caps; when both ends coincide, h is 0 and the shape is a
  // circle.
  float h = len2 > 0 ? Mathf::Clamp01((pa.x * ba.x + pa.y * ba.y) / len2) : 0;
  return (pa - ba * h).magnitude() - r;
}

float PixelCanvas::Ellipse(Vector2 p, Vector2 c, Vector2 radii) {
  // A good-enough distance for soft shapes: scaled circle distance.
  Vector2 q{(p.x - c.x) / radii.x, (p.y - c.y) / radii.y};
  // Both radii must be non-zero. Along the longer axis the distance comes out short: with radii 20
  // and 10, a point 30 to the right gives 5, so the soft edge is wider there.
  float k = q.magnitude();
  return (k - 1) * std::min(radii.x, radii.y);
}

float PixelCanvas::Polygon(Vector2 p, Vector2 c, float r, int n, float rotationDeg) {
  // Distance to a regular polygon through its apothem, with the first corner pointing up.
  Vector2 q = p - c;
  float rot = rotationDeg * Mathf::Deg2Rad;
  // A positive rotation turns the corner clockwise on screen. The 8 pi added below is a whole
  // number of segments and keeps fmod's input from going negative for rotations up to 3.5 turns.
  float ang = std::atan2(q.x, -q.y) - rot;  // 0 = up (y grows downwards)
  float seg = 2 * Mathf::PI / static_cast<float>(n);
  float apothem = r * std::cos(Mathf::PI / static_cast<float>(n));
  float len = q.magnitude();
  // Angle from the nearest edge's normal.
  float toEdge = std::fmod(ang + 8 * Mathf::PI, seg) - seg / 2;
  return len * std::cos(toEdge) - apothem;
}

float PixelCanvas::Star(Vector2 p, Vector2 c, float rOuter, float rInner, int n) {
  // Polygon distance of the star's outline, computed per wedge between a tip and a notch.
  Vector2 q = p - c;
  float ang = std::atan2(q.x, -q.y);
  float seg = 2 * Mathf::PI / static_cast<float>(n);
  float a = std::fmod(ang + 8 * Mathf::PI, seg);
  // Folding each wedge in half lets one tip-to-notch edge stand for all of them: with five tips,
  // 50 degrees folds to 22.
  if (a > seg / 2) a = seg - a;
  float len = q.magnitude();
  Vector2 pt{len * std::sin(a), len * std::cos(a)};  // in the wedge: tip on +y
  Vector2 tip{0, rOuter};
  Vector2 notch{rInner * std::sin(seg / 2), rInner * std::cos(seg / 2)};
  Vector2 e = notch - tip;
  Vector2 w = pt - tip;
  float h = Mathf::Clamp01((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y));
  float dist = (w - e * h).magnitude();
  // Inside when on the centre's side of the edge.
  float cross = e.x * w.y - e.y * w.x;
  return cross > 0 ? dist : -dist;
}

float PixelCanvas::Heart(Vector2 p, Vector2 c, float size) {
  // Two circles and a rotated square.
  float r = size * 0.3f;
  float d1 = Circle(p, {c.x - r * 0.72f, c.y - r * 0.35f}, r);
  float d2 = Circle(p, {c.x + r * 0.72f, c.y - r * 0.35f}, r);
  Vector2 q = p - Vector2{c.x, c.y + r * 0.25f};
  float cs = std::cos(Mathf::PI / 4), sn = std::sin(Mathf::PI / 4);
  // Turning the point by 45 degrees, not the square, lets the upright Box be used; the smallest of
  // the three distances joins the shapes.
  Vector2 rq{q.x * cs - q.y * sn, q.x * sn + q.y * cs};
  float d3 = Box(rq, {0, 0}, {r * 0.95f, r * 0.95f}, r * 0.15f);
  return std::min({d1, d2, d3});
}

}  // namespace Engine
