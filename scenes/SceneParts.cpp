/*
 * Lays out the main camera, the backdrop and the three-row board, each as new objects in the given
 * world. MakeBackdrop sizes its sprite for the view MakeMainCamera sets up, while CoverWindow
 * works from the camera as it stands, so it has to run again whenever the camera or the window
 * changes.
 */
#include "scenes/SceneParts.h"

#include <algorithm>

#include "art/GameArt.h"
#include "engine/Camera.h"
#include "engine/World.h"
#include "engine/render/SortingOffset.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/BoardManager.h"
#include "scenes/GamePrefabs.h"

namespace Korvane::App {

using namespace Engine;

Camera& MakeMainCamera(World& w, Color background) {
  GameObject& camObj = w.CreateGameObject("Main Camera");
  camObj.tag = "MainCamera";
  camObj.transform().localPosition = {0, 0, -10};
  auto& cam = camObj.AddComponent<Camera>();
  // Half the view's height, so the view is 10 units tall; MakeBackdrop counts on that figure.
  cam.orthographicSize = 5;
  cam.backgroundColor = background;
  return cam;
}

SpriteRenderer& MakeBackdrop(World& w) {
  auto& bg = w.CreateGameObject("Background").AddComponent<SpriteRenderer>();
  bg.sprite = GameArt::Get().background;
  float aspect = static_cast<float>(w.screenWidth) / static_cast<float>(std::max(1, w.screenHeight));
  // Keeps the 9:16 shape (0.5625) while covering the view, plus 2% to spare. A 9:16 window needs
  // 5.625 by 10; at twice as wide as tall, the width becomes 20 and the height 20 / 0.5625, about
  // 35.6.
  bg.size = {std::max(10.0f * aspect, 5.625f) * 1.02f, std::max(10.0f, 10.0f * aspect / 0.5625f) * 1.02f};
  bg.sortingOrder = -100;
  return bg;
}

void CoverWindow(SpriteRenderer& backdrop, const Camera& camera) {
  const World& w = camera.world();
  float sw = static_cast<float>(std::max(1, w.screenWidth)), sh = static_cast<float>(std::max(1, w.screenHeight));
  // World units a pixel, from the viewport's height (the view's full height).
  float unit = camera.orthographicHeight() / static_cast<float>(camera.pixelHeight());
  float width = sw * unit, height = sh * unit;
  const Sprite* art = backdrop.sprite.get();
  float aspect = art && art->rect.height > 0 ? art->rect.width / art->rect.height : 0.5625f;
  // The wider of the window and what the art needs to reach its height: a 4 by 10 view with 0.5625
  // art takes 5.625, not 4, giving about 5.74 by 10.2 with the margin.
  float x = std::max(width, height * aspect) * 1.02f;
  backdrop.size = {x, x / aspect};
  // Centred on the window's middle, not the camera's position, since the viewport may cover only
  // part of the window.
  Vector3 c = camera.ScreenToWorldPoint({sw / 2, sh / 2, 0});
  backdrop.transform().localPosition = {c.x, c.y, 0};
}

Managers::BoardManager& MakeBoard(World& w) {
  GameObject& boardObj = w.CreateGameObject("boardManager");
  auto row = [&](const char* name, float y) -> Transform* {
    auto& r = w.CreateGameObject(name, &boardObj.transform());
    r.transform().localPosition = {0, y, 0};
    return &r.transform();
  };
  // Rows are placed by their tubes' centres: the upper tubes end at 0.05 + 0.04 = 0.09 and the
  // lower ones start at 0.05 - 0.04 = 0.01, leaving a gap of 0.08 whatever the tube height.
  const float half = BoardLook::TubeHeight() / 2;
  Transform* rowUp = row("rowUp", 0.05f + half + 0.04f);
  // The upper row draws in front of the lower one: cubes falling into the lower row at a
  // level's start pass behind the upper row's tubes, not over their cubes.
  rowUp->gameObject().AddComponent<SortingOffset>().offset = kUpperRowSorting;
  Transform* rowCenter = row("rowCenter", -0.1f);
  Transform* rowDown = row("rowDown", 0.05f - half - 0.04f);
  auto& board = boardObj.AddComponent<Managers::BoardManager>();
  board.rowUp = rowUp;
  board.rowCenter = rowCenter;
  board.rowDown = rowDown;
  board.tubeTemplate = MakeTubePrefab();
  return board;
}

}  // namespace Korvane::App
