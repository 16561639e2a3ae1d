#pragma once
// A small software painter for making sprites in code: shapes given as signed distance functions
// (negative inside, in pixels) are filled with anti-aliased edges and composited over what is
// there. Colours are straight (not premultiplied) RGBA floats.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace Engine {

class PixelCanvas {
 public:
  using Sdf = std::function<float(Vector2 p)>;
  using Paint = std::function<Color(Vector2 p, float d)>;  // d: the shape's distance at p

  PixelCanvas(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }

  // Composites `paint` over the pixels where `sdf` < 0, with a one-pixel soft edge. Pixel centres
  // are at (x + 0.5, y + 0.5), y down from the top. `softness` widens the edge (shadows, glows).
  // Shapes must be distances (or change no faster), as the ones below are: Fill passes over
  // tiles that lie wholly outside.
  void Fill(const Sdf& sdf, const Paint& paint, float softness = 1.0f);
  void Fill(const Sdf& sdf, Color c, float softness = 1.0f);
  // Erases (towards transparent) where `sdf` < 0.
  void Cut(const Sdf& sdf, float softness = 1.0f);

  // Off: every pixel is looked at (to check that passing over tiles changes nothing).
  static bool skipEmptyTiles;

  Color At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
  std::shared_ptr<Texture> ToTexture(const std::string& name) const;
  // The canvas as texture pixels (RGBA8, see Texture).
  void CopyTo(std::vector<uint32_t>& pixels) const;
  // A texture of that size that `paint` paints on a fresh canvas when it is first drawn.
  static std::shared_ptr<Texture> PaintLater(const std::string& name, int width, int height,
                                             std::function<void(PixelCanvas&)> paint);

  // Distance functions, all in pixels.
  static float Circle(Vector2 p, Vector2 c, float r);
  static float Box(Vector2 p, Vector2 c, Vector2 halfSize, float radius);
  static float Segment(Vector2 p, Vector2 a, Vector2 b, float r);
  static float Ellipse(Vector2 p, Vector2 c, Vector2 radii);
  // A regular polygon (triangle, hexagon, ...) with `n` corners, one pointing up.
  static float Polygon(Vector2 p, Vector2 c, float r, int n, float rotationDeg = 0);
  // A star of `n` points between the inner and the outer radius.
  static float Star(Vector2 p, Vector2 c, float rOuter, float rInner, int n);
  static float Heart(Vector2 p, Vector2 c, float size);

 private:
  int w_, h_;
  std::vector<Color> px_;
};

}  // namespace Engine
