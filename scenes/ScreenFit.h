#pragma once
// One rule for every window shape: the game is laid out for a portrait phone. The screens keep
// to a centred, full-height column no wider than ScreenBuilders::kWidestAspect (their canvases
// see to that themselves), the camera's view keeps to the same column, and the backdrop's art
// fills the whole window around it. A taller window gets its whole width: the screens' bands
// stretch and the board takes the extra height.
//
// ScreenFit watches the window once a frame; when its size changed, the camera follows the
// column, the backdrop covers the window again and the board is laid out again for the new
// width (re-spaced and framed for its rows), whenever the level started and whatever it is
// doing.

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class Camera;
class SpriteRenderer;
}  // namespace Engine

namespace Korvane::Managers {
class BoardManager;
}

namespace Korvane::App {

class ScreenFit : public Engine::Component {
 public:
  Engine::Ref<Engine::Camera> camera;
  Engine::Ref<Engine::SpriteRenderer> backdrop;
  Engine::Ref<Managers::BoardManager> board;  // none in scenes without one

  // The camera's viewport on a screen of this size: the canvases' column, in fractions.
  static Engine::Rect ColumnViewport(int width, int height);

  // Fits at its first frame (its fields are in place by then), then whenever the window changes.
  void Start() override;
  void Update() override;

 private:
  void Fit();
  int width_ = -1, height_ = -1;
};

}  // namespace Korvane::App
