#pragma once
// A line (or wrapped block) of text in its rectangle, drawn through the backend's font
// rasteriser. Without one (tests) it still lays out and raycasts, it just draws nothing.

#include <string>

#include "engine/ui/Graphic.h"

namespace Engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 28;  // canvas units
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;  // wrap at the rectangle's width
  // A soft drop shadow under the glyphs; alpha 0 turns it off.
  Color shadowColor = Color::clear();
  Vector2 shadowOffset{0, -2};

  // Size in canvas units of `s` at this text's font size (an estimate without a rasteriser).
  Vector2 Measure(const std::string& s) const;

  void Populate(std::vector<DrawCommand>& out, const UiDrawContext& ctx) override;
};

}  // namespace Engine
