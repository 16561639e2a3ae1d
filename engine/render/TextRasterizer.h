#pragma once
// Turns strings into textures; the backend implements it with its font library and caches the
// results. One is current at a time (the running backend's).

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace Engine {

struct TextStyle {
  int pixelSize = 24;
  bool bold = false;
  int wrapWidth = 0;  // pixels; 0 = one line
  int align = 0;      // 0 left, 1 centre, 2 right (wrapped lines)
};

class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;
  // White glyphs on transparent pixels (tinted when drawn); none for an empty string.
  virtual std::shared_ptr<const Texture> Render(const std::string& utf8, const TextStyle& style) = 0;
  // Pixel size of the rendered string (one line).
  virtual Vector2 Measure(const std::string& utf8, int pixelSize, bool bold) = 0;

  static TextRasterizer* Current();
  static void SetCurrent(TextRasterizer* r);
};

}  // namespace Engine
