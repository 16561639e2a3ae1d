#pragma once
// Base of the visible UI widgets (Image, Text). A graphic draws inside its RectTransform, in
// hierarchy order (later siblings over earlier ones), faded by the canvas groups above it, and is a
// raycast target for taps unless told otherwise.

#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Affine2.h"

namespace Engine {

class RectTransform;
class TextRasterizer;

// What a graphic needs to turn its rectangle into device triangles.
struct UiDrawContext {
  Affine2 canvasToDevice;  // canvas units -> device pixels (origin top left)
  float scaleFactor = 1;   // canvas units -> screen pixels
  float alpha = 1;         // canvas groups combined
  int sortingOrder = 0;    // the canvas's
  std::optional<Rect> clip;
  TextRasterizer* text = nullptr;
};

class Graphic : public Component {
 public:
  Graphic() { MarkKind(kGraphic); }
  Color color = Color::white();
  bool raycastTarget = true;
  // Multiplied into `color` when drawn; buttons tint their target graphic through it so the
  // graphic's own colour stays what the scene set.
  Color tint = Color::white();

  RectTransform* rectTransform() const;
  Color drawColor(float groupAlpha) const;

  // Appends this graphic's draw commands.
  virtual void Populate(std::vector<DrawCommand>& out, const UiDrawContext& ctx) = 0;
  // A tap at this screen point (bottom-left origin) lands on this graphic.
  virtual bool Raycast(Vector2 screen) const;

 protected:
  // A textured (or plain) quad from canvas-space corners bl, tl, tr, br; uv from the texture's top left.
  static void AddQuad(std::vector<DrawCommand>& out, const UiDrawContext& ctx, const Vector2 corners[4],
                      Rect uv, Color c, std::shared_ptr<const Texture> tex, const void* source);
};

}  // namespace Engine
