#include "scenes/Scenes.h"

#include <algorithm>

#include "art/GameArt.h"
#include "art/GameSounds.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "scenes/DevScene.h"
#include "scenes/PlayScene.h"
#include "scenes/SceneParts.h"
#include "scenes/ScreenFit.h"
#include "scenes/UiBuilder.h"
#include "ui/SoundManager.h"
#include "ui/SplashScreen.h"

namespace Korvane::App {

using namespace Engine;

namespace {

void MakeEventSystem(World& w) { w.CreateGameObject("EventSystem").AddComponent<EventSystem>(); }

// A row of cubes tilted like they were just tipped out of a tube.
void CubeRow(Transform& parent, Vector2 pos, float size) {
  const GameArt& art = GameArt::Get();
  const int kinds[] = {1, 3, 5, 7, 8};
  const float tilt[] = {-12, 6, -4, 10, -8};
  for (int i = 0; i < 5; ++i) {
    float x = (static_cast<float>(i) - 2) * size * 1.02f;
    float y = (i % 2 ? 10.0f : -4.0f);
    Image& img = Ui::MakeImage(parent, "LogoCube" + std::to_string(i), art.Cube(kinds[i]), {0.5f, 0.5f},
                               {pos.x + x, pos.y + y}, {size, size});
    img.transform().SetLocalEulerAngles({0, 0, tilt[i]});
    img.raycastTarget = false;
  }
}

}  // namespace

void BuildSplashScene(World& w) {
  const GameArt& art = GameArt::Get();
  MakeEventSystem(w);
  // The backdrop in the world, as in the game scene: it fills any window around the portrait
  // column, and stays while the splash's texts fade out into the game.
  auto& fit = w.CreateGameObject("screenFit").AddComponent<ScreenFit>();
  fit.camera = MakeMainCamera(w, Color::FromBytes(0x2D, 0x3C, 0x8C));
  fit.backdrop = MakeBackdrop(w);
  GameObject& canvas = Ui::MakeCanvas(w, "SplashCanvas");
  Transform& root = canvas.transform();
  CubeRow(root, {0, 170}, 84);
  Ui::MakeText(root, "Title", "KORVANE", 64, {0.5f, 0.5f}, {0, 40}, {520, 90});
  Ui::MakeText(root, "Subtitle", "CUBES", 44, {0.5f, 0.5f}, {0, -20}, {520, 60}, true, Color::FromBytes(255, 214, 92));
  Image& barBack = Ui::MakeImage(root, "ProgressBack", art.barBack, {0.5f, 0.22f}, {0, 0}, {380, 38});
  Image& bar = Ui::MakeImage(barBack.transform(), "progressBar", art.barFill, {0.5f, 0.5f}, {0, 0}, {368, 26});
  bar.type = Image::Type::Filled;
  bar.fillMethod = Image::FillMethod::Horizontal;
  bar.fillAmount = 0;
  Text& pct = Ui::MakeText(root, "progressText", "0%", 28, {0.5f, 0.22f}, {0, -48}, {200, 40});
  // The bar and its percentage are the one progress cue; the hint sits apart, below them.
  Ui::MakeText(root, "Tip", "Tap a tube, then tap where its cubes go", 20, {0.5f, 0.1f}, {0, 0}, {480, 30}, false);

  auto& splash = w.CreateGameObject("SplashScreen").AddComponent<Utils::SplashScreen>();
  splash.progressBar = bar;
  splash.progressText = pct;
  splash.canvasGroup = canvas.GetComponent<CanvasGroup>();
}

void RegisterScenes(World& w, const SceneSetup& setup) {
  w.scenes().Register("Splash", [](World& world) { BuildSplashScene(world); });
  w.scenes().Register("Game", [setup](World& world) { BuildPlayScene(world, setup); });
  w.scenes().Register("Dev", [](World& world) { BuildDevScene(world); });
}

}  // namespace Korvane::App
