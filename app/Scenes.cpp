/*
 * Lays out the splash and game scenes in code and registers the scene builders by name with the
 * world's scene manager. RegisterScenes only stores callbacks; a builder fills the world it is
 * handed when its callback runs. Both scenes built here take pictures from GameArt and make an
 * event system and a canvas, then pass references to the widgets that change to the component
 * driving them: the splash screen or the preview board. Button handlers look up the sound manager
 * and the board at the time of the tap.
 */
#include "app/Scenes.h"

#include <algorithm>

#include "app/GameArt.h"
#include "app/GameSounds.h"
#include "app/PlayScene.h"
#include "app/PreviewBoard.h"
#include "app/UiBuilder.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "ui/ImageSpiner.h"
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
  // Runs parallel to the kinds above, one tilt in degrees for each cube; both arrays must keep as
  // many entries as the loop has turns.
  const float tilt[] = {-12, 6, -4, 10, -8};
  for (int i = 0; i < 5; ++i) {
    // Subtracting 2 centres the five cubes on pos.x, and the 1.02 leaves a small gap. With size 84
    // the step is 85.68, so the offsets run -171.36, -85.68, 0, 85.68, 171.36. Odd cubes sit 10 up
    // and even ones 4 down, which makes the row look uneven.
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
  GameObject& canvas = Ui::MakeCanvas(w, "SplashCanvas");
  Transform& root = canvas.transform();
  Image& bg = Ui::MakeImage(root, "Background", art.background, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Stretch takes the place of the zero size given above. The background is made first so that the
  // later siblings draw over it.
  bg.rectTransform()->Stretch();
  CubeRow(root, {0, 170}, 84);
  Ui::MakeText(root, "Title", "KORVANE", 64, {0.5f, 0.5f}, {0, 40}, {520, 90});
  Ui::MakeText(root, "Subtitle", "CUBES", 44, {0.5f, 0.5f}, {0, -20}, {520, 60}, true, Color::FromBytes(255, 214, 92));
  Image& barBack = Ui::MakeImage(root, "ProgressBack", art.barBack, {0.5f, 0.22f}, {0, 0}, {380, 38});
  // A child of the bar's back, centred in it: 368 by 26 inside 380 by 38 leaves a rim of 6 units
  // on each side.
  Image& bar = Ui::MakeImage(barBack.transform(), "progressBar", art.barFill, {0.5f, 0.5f}, {0, 0}, {368, 26});
  bar.type = Image::Type::Filled;
  bar.fillMethod = Image::FillMethod::Horizontal;
  // Starts empty to agree with the "0%" text below; both are handed to the splash component, and
  // nothing in this builder advances them.
  bar.fillAmount = 0;
  Text& pct = Ui::MakeText(root, "progressText", "0%", 28, {0.5f, 0.22f}, {0, -48}, {200, 40});
  Image& spin = Ui::MakeImage(root, "Spinner", art.iconSpinner, {0.5f, 0.1f}, {0, 0}, {44, 44},
                              Color(1, 1, 1, 0.8f));
  spin.gameObject().AddComponent<Utils::ImageSpiner>();
  Ui::MakeText(root, "Tip", "Tap a tube, then tap where its cubes go", 19, {0.5f, 0.1f}, {0, -46}, {480, 30},
               false, Color(1, 1, 1, 0.7f));

  auto& splash = w.CreateGameObject("SplashScreen").AddComponent<Utils::SplashScreen>();
  splash.progressBar = bar;
  splash.progressText = pct;
  // GetComponent only looks for a canvas group and does not add one, so this relies on MakeCanvas
  // having put it on the canvas.
  splash.canvasGroup = canvas.GetComponent<CanvasGroup>();
}

void BuildGameScene(World& w, const SceneSetup& /*setup*/) {
  const GameArt& art = GameArt::Get();
  const GameSounds& sfx = GameSounds::Get();

  // The sound object outlives scene changes; a second one made by a later load removes itself.
  GameObject& soundObj = w.CreateGameObject("SoundManager");
  auto& sound = soundObj.AddComponent<Managers::SoundManager>();
  sound.moveBallClip = sfx.moveBall;
  sound.finishTubeClip = sfx.finishTube;
  sound.btnClip = sfx.button;
  sound.winGameClip = sfx.winGame;
  sound.getCoinClip = sfx.getCoin;
  sound.backgroundMusic = sfx.backgroundMusic;

  MakeEventSystem(w);

  GameObject& camObj = w.CreateGameObject("Main Camera");
  camObj.tag = "MainCamera";
  camObj.transform().localPosition = {0, 0, -10};
  auto& cam = camObj.AddComponent<Camera>();
  // Half the height of the view in world units, so the view is 10 units high; viewH below repeats
  // that figure and has to change along with this one.
  cam.orthographicSize = 5;
  cam.backgroundColor = Color::FromBytes(0x2D, 0x3C, 0x8C);

  // The backdrop is a world sprite, so the board and the UI both sit over it.
  GameObject& bg = w.CreateGameObject("Background");
  auto& bgSr = bg.AddComponent<SpriteRenderer>();
  bgSr.sprite = art.background;
  // The height is held to at least 1, so a window reported with no height cannot cause a division
  // by zero.
  float aspect = static_cast<float>(w.screenWidth) / static_cast<float>(std::max(1, w.screenHeight));
  float viewH = 10.0f;
  // Covers the whole view while keeping the picture at 9:16 (0.5625), with 2% to spare. At
  // 1080x1920 this gives about 5.74 by 10.2. At 1920x1080 the width leads: 17.78 wide needs 31.6
  // high, so about 18.1 by 32.2. The size is worked out once, from the screen size at build time.
  bgSr.size = {std::max(viewH * aspect, viewH * 0.5625f) * 1.02f, std::max(viewH, viewH * aspect / 0.5625f) * 1.02f};
  bgSr.sortingOrder = -100;

  // The player's level (read from the saved progress), played on the preview board.
  GameObject& boardObj = w.CreateGameObject("Board");
  auto& board = boardObj.AddComponent<PreviewBoard>();

  GameObject& canvas = Ui::MakeCanvas(w, "GameCanvas");
  Transform& root = canvas.transform();
  // Top bar: level and coins.
  Image& levelPill = Ui::MakeImage(root, "LevelPill", art.barBack, {0.5f, 1}, {-10, -70}, {176, 60});
  // The pill is only for show, so it must not catch taps meant for what lies behind it.
  levelPill.raycastTarget = false;
  board.levelText = Ui::MakeText(levelPill.transform(), "levelText", "Level 1", 30, {0.5f, 0.5f}, {0, 2}, {176, 56});
  Image& coinPill = Ui::MakeImage(root, "CoinPill", art.barBack, {1, 1}, {-18, -73}, {150, 52});
  coinPill.raycastTarget = false;
  Ui::MakeImage(coinPill.transform(), "CoinIcon", art.coin, {0, 0.5f}, {-14, 0}, {60, 60});
  Ui::MakeText(coinPill.transform(), "coinText", "1000", 28, {0.5f, 0.5f}, {16, 2}, {100, 50});
  Button& settings = Ui::MakeButton(root, "settingsButton", art.buttonBlue, "", {0, 1}, {62, -70}, {76, 76});
  Ui::MakeImage(settings.transform(), "Icon", art.iconSettings, {0.5f, 0.5f}, {0, 3}, {46, 46}).raycastTarget = false;
  settings.onClick.AddListener([] {
    // Asks for the live instance instead of capturing the local `sound`, which may be the
    // duplicate that removes itself after a later load. With no instance the tap does nothing.
    if (auto* s = Managers::SoundManager::Instance.get()) {
      s->PlaySFX(s->btnClip, 1);
      s->ToggleMusic();
    }
  });

  Text& status = Ui::MakeText(root, "statusText", "Sort the cubes: one kind per tube", 26, {0.5f, 1}, {0, -150},
                              {500, 40}, false, Color(1, 1, 1, 0.85f));
  board.statusText = status;
  // Runs after both text references are set, so they are in place for the first level. A missing
  // preference gives level 1, and a stored 0 or negative number is raised to 1.
  board.LoadLevel(std::max(1, w.prefs().GetInt("CurrentGameLevel", 1)));

  // Bottom bar: the two boosters with their counts.
  auto booster = [&](const std::string& name, SpritePtr icon, Vector2 pos, const std::string& count,
                     std::function<void()> onTap) {
    // This helper captures by reference, which holds only because it is called before the function
    // returns; the tap handlers passed to it live on in the buttons and must capture by value.
    Button& b = Ui::MakeButton(root, name, art.buttonOrange, "", {0.5f, 0}, pos, {124, 124});
    Ui::MakeImage(b.transform(), "Icon", std::move(icon), {0.5f, 0.5f}, {0, 6}, {74, 74}).raycastTarget = false;
    Image& badge = Ui::MakeImage(b.transform(), "Badge", art.badge, {1, 1}, {-12, -12}, {44, 44});
    badge.raycastTarget = false;
    Ui::MakeText(badge.transform(), "Count", count, 24, {0.5f, 0.5f}, {0, 1}, {44, 44});
    b.onClick.AddListener(std::move(onTap));
    return &b;
  };
  // The handlers keep this reference by value and test it on each tap, so a tap after the board is
  // gone is ignored rather than reaching a dead object.
  Ref<PreviewBoard> boardRef(board);
  booster("undoButton", art.iconUndo, {-90, 44}, "3", [boardRef] {
    if (auto* s = Managers::SoundManager::Instance.get()) s->PlaySFX(s->btnClip, 1);
    if (auto* b = boardRef.get()) b->Undo();
  });
  booster("addTubeButton", art.iconAddTube, {90, 44}, "1", [boardRef] {
    if (auto* s = Managers::SoundManager::Instance.get()) s->PlaySFX(s->btnClip, 1);
    if (auto* b = boardRef.get()) b->AddTube();
  });
}

void RegisterScenes(World& w, const SceneSetup& setup) {
  // The names are the keys by which scenes are asked for; "Splash" is also the default first scene
  // in Options, so the two must stay the same.
  w.scenes().Register("Splash", [](World& world) { BuildSplashScene(world); });
  // The setup is captured by value because the callback outlives this call, and the caller's
  // object may be gone when the scene is loaded.
  w.scenes().Register("Game", [setup](World& world) { BuildGameScene(world, setup); });
  w.scenes().Register("Play", [setup](World& world) { BuildPlayScene(world, setup); });
}

}  // namespace Korvane::App
