/*
 * Builds the full game scene in one pass: sounds, event system, camera, backdrop and board come
 * first, then the level, booster and ads objects, then the canvas with its screens and the payment
 * parts. The builder keeps the board, the managers and the UI manager at hand and gives them to
 * the game manager near the end, so each must exist by then. Cube kinds are loaded from resources
 * and get their painted pictures on the way in.
 */
#include "app/PlayScene.h"

#include <string>

#include "ads/AdsControl.h"
#include "app/GameArt.h"
#include "app/GamePrefabs.h"
#include "app/GameSounds.h"
#include "app/PayScreens.h"
#include "app/PaymentObjects.h"
#include "app/SceneParts.h"
#include "app/Scenes.h"
#include "app/ScreenSkin.h"
#include "app/WebCheckout.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventSystem.h"
#include "game/board/BoardManager.h"
#include "game/data/CubeConfig.h"
#include "game/data/GameConfig.h"
#include "game/managers/BoosterManager.h"
#include "game/managers/GameManager.h"
#include "game/managers/LevelManager.h"
#include "pay/DepositInfoUI.h"
#include "pay/FunctionDefine.h"
#include "platform/ads/DesktopAdsSdk.h"
#include "ui/ScreenBuilders.h"
#include "ui/SoundManager.h"
#include "ui/UIManager.h"

namespace Korvane::App {

using namespace Engine;

namespace {

// The cube kinds of the configuration name their pictures; bind them to the painted ones.
std::shared_ptr<const Data::CubeConfig> LoadCubeKinds() {
  auto config = Resources::Load<Data::CubeConfig>("Configs/CubeConfig");
  if (!config) return nullptr;
  const GameArt& art = GameArt::Get();
  for (const auto& data : config->cubeDataList) {
    // The id is tested before it is dereferenced below; null entries and entries without an id are
    // passed over and keep the sprite they had.
    if (!data || !data->HasId()) continue;
    try {
      // The id is text holding a number: "5" takes cube picture 5, while "red" makes stoi throw,
      // so that entry is logged, left unchanged, and the loop goes on. The sprite is written into
      // the loaded entry itself, not into a copy.
      data->sprite = art.Cube(std::stoi(*data->id));
    } catch (...) {
      Debug::LogWarning("Cube kind '{0}' has no painted picture", *data->id);
    }
  }
  return config;
}

}  // namespace

void BuildPlayScene(World& w, const SceneSetup& setup) {
  const GameArt& art = GameArt::Get();
  const GameSounds& sfx = GameSounds::Get();

  auto& sound = w.CreateGameObject("soundManager").AddComponent<Managers::SoundManager>();
  sound.moveBallClip = sfx.moveBall;
  sound.finishTubeClip = sfx.finishTube;
  sound.btnClip = sfx.button;
  sound.winGameClip = sfx.winGame;
  sound.getCoinClip = sfx.getCoin;
  sound.backgroundMusic = sfx.backgroundMusic;

  w.CreateGameObject("EventSystem").AddComponent<EventSystem>();

  MakeMainCamera(w, Color::FromBytes(0x2D, 0x3C, 0x8C));
  MakeBackdrop(w);
  Managers::BoardManager& board = MakeBoard(w);

  auto& hand = w.CreateGameObject("handObject");
  auto& handSr = hand.AddComponent<SpriteRenderer>();
  handSr.sprite = art.hand;
  handSr.size = {0.9f, 0.9f};
  handSr.sortingOrder = 60;
  // Below the first tube of the first level, pointing up at it.
  hand.transform().localPosition = {-1.1f, -1.3f, 0};
  hand.SetActive(false);
  board.handObject = &hand;

  auto& levels = w.CreateGameObject("levelManager").AddComponent<Managers::LevelManager>();
  levels.levelLoadMode = Managers::LevelLoadMode::Manual;  // the shipped collection, in its order

  auto& boosters = w.CreateGameObject("boosterManager").AddComponent<Managers::BoosterManager>();

  auto& ads = w.CreateGameObject("adsControl").AddComponent<Ads::AdsControl>();
  ads.sdk = std::make_shared<Platform::Ads::DesktopAdsSdk>(std::make_shared<Platform::MainThreadQueue>());

  // DressScreens finds its widgets by paths that start with "GameCanvas/" and silently skips those
  // it cannot find, so another name here would lose the art without an error.
  GameObject& canvas = Managers::ScreenBuilders::BuildCanvas(w, "GameCanvas", 0);
  Managers::ScreenBuilders::Screens screens = Managers::ScreenBuilders::BuildScreens(w, canvas.transform());

  BuildPaymentObjects(w, setup.payments.get());
  auto& game = w.CreateGameObject("gameManager").AddComponent<Managers::GameManager>();
  // Must follow BuildScreens, because it searches the world for widgets that already exist,
  // inactive ones included.
  DressScreens(w);
  BuildPayScreens(canvas.transform(), *screens.uiManager, setup.payments && setup.payments->isTestMode);
  // The panel is looked up on each call rather than captured, so a request made while there is no
  // panel does nothing.
  game.depositPanel = [](const Managers::GameManager::Commodity& commodity) {
    if (auto panel = NetWorkPayC::DepositInfoUI::Instance) panel->Show(commodity);
  };
  // A player never sees the developer panel or its coin buttons; developers ask for them.
  screens.uiManager->enableTestMode = setup.developerMode;
  game.uiManager = screens.uiManager;
  game.cubeConfig = LoadCubeKinds();
  // The game gets its own copy of the configuration; if the resource is missing, the manager's
  // field stays as it was.
  if (auto config = Resources::Load<Data::GameConfig>("Configs/GameConfig"))
    game.gameConfig = std::make_shared<Data::GameConfig>(*config);
  game.levelManager = &levels;
  game.boardManager = &board;
  game.boosterManager = &boosters;

  BuildWebViewCanvas(w);
}

}  // namespace Korvane::App
