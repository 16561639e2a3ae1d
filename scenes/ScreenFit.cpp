#include "scenes/ScreenFit.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/BoardManager.h"
#include "scenes/PlayScene.h"
#include "scenes/SceneParts.h"
#include "ui/ScreenBuilders.h"

namespace Korvane::App {

using namespace Engine;

Rect ScreenFit::ColumnViewport(int width, int height) {
  float w = static_cast<float>(std::max(1, width)), h = static_cast<float>(std::max(1, height));
  // The same column the canvases keep to, so the board and the screens over it line up.
  float column = std::min(w, std::floor(h * Managers::ScreenBuilders::kWidestAspect));
  float x = std::floor((w - column) / 2);
  return {x / w, 0, column / w, 1};
}

void ScreenFit::Start() { Fit(); }

void ScreenFit::Update() {
  if (width_ >= 0 && (world().screenWidth != width_ || world().screenHeight != height_)) Fit();
}

void ScreenFit::Fit() {
  bool resized = width_ >= 0;
  width_ = world().screenWidth;
  height_ = world().screenHeight;
  if (camera) camera->rect = ColumnViewport(width_, height_);
  if (resized) Debug::Log("ScreenFit: window {0}x{1}, laid out again", width_, height_);
  if (Managers::BoardManager* b = board.get()) {
    if (b->GetTubeCount() > 0) {
      b->LayOutAgain();
    } else if (b->frameRows) {
      b->frameRows(kMostTubesInARow, true);  // until a level is laid out: the largest board
    }
  }
  // After the board's framing, which may have changed the view's size.
  if (backdrop && camera) CoverWindow(*backdrop, *camera);
}

}  // namespace Korvane::App
