#include "scenes/PlayScene.h"

#include <algorithm>
#include <string>

#include "ads/AdsControl.h"
#include "art/GameArt.h"
#include "art/GameEffects.h"
#include "art/GameSounds.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/board/BoardManager.h"
#include "game/data/CubeConfig.h"
#include "game/data/GameConfig.h"
#include "game/managers/BoosterManager.h"
#include "game/managers/GameManager.h"
#include "game/managers/LevelManager.h"
#include "pay/CreditCardUI.h"
#include "pay/DepositInfoUI.h"
#include "pay/FunctionDefine.h"
#include "platform/ads/DesktopAdsSdk.h"
#include "scenes/BoardCurtain.h"
#include "scenes/CardFieldMarks.h"
#include "scenes/ControlsSetup.h"
#include "scenes/GamePrefabs.h"
#include "scenes/PayScreens.h"
#include "scenes/PaymentObjects.h"
#include "scenes/SceneParts.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"
#include "scenes/ScreenSkin.h"
#include "scenes/WebCheckoutCanvas.h"
#include "ui/CoinView.h"
#include "ui/ScreenBuilders.h"
#include "ui/SoundManager.h"
#include "ui/ToastView.h"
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
    if (!data || !data->HasId()) continue;
    try {
      data->sprite = art.Cube(std::stoi(*data->id));
    } catch (...) {
      Debug::LogWarning("Cube kind '{0}' has no painted picture", *data->id);
    }
  }
  return config;
}

// How far above its upper row a level reaches: the out-of-tube point and the arc a cube flies
// over it from one end of a row to the other (the arc rises 0.15 of the distance; the end tubes
// of a row of nine stand 0.8 of the visible width apart), the cube's half, and the cap's hop
// when a tube is completed. World units.
float ReachAboveRow(float outTubeDelta, float visibleWidth) {
  const float flight = outTubeDelta + 0.15f * 0.8f * visibleWidth + BoardLook::kCubeSize / 2;
  const float capHop = 0.02f + 2.0f + 0.17f;
  return std::max(flight, capHop);
}

}  // namespace

void FrameBoard(Camera& camera, const Managers::BoardManager& board, float outTubeDelta, float topFraction,
                float bottomFraction, int widestRow, bool twoRows) {
  if (!board.rowUp || !board.rowDown || !board.rowCenter || topFraction <= bottomFraction) return;
  const float half = BoardLook::TubeHeight() / 2;
  // The rows in use: the upper one's top, and the lower one's feet with the shadow under them.
  const float upper = (twoRows ? board.rowUp : board.rowCenter)->localPosition.y + half;
  const float bottom = (twoRows ? board.rowDown : board.rowCenter)->localPosition.y - half - 0.21f;
  const float aspect = std::max(0.01f, camera.aspect());
  float size = camera.orthographicSize;
  for (int i = 0; i < 8; ++i) {
    float top = upper + ReachAboveRow(outTubeDelta, 2 * size * aspect);
    size = (top - bottom) / (2 * (topFraction - bottomFraction));
  }
  // The fullest row, spaced across the width as the board spaces it (W / (k + 1) apart), keeps
  // its margin.
  const float fullRow = static_cast<float>(std::max(1, widestRow) + 1) * (BoardLook::kTubeWidth + kRowMargin);
  size = std::max(size, fullRow / (2 * aspect));
  // A view widened for a full row has height to spare: half of it goes below the rows, so the
  // board stands in the middle of its band rather than on the band's floor.
  const float needed = upper + ReachAboveRow(outTubeDelta, 2 * size * aspect) - bottom;
  const float spare = std::max(0.0f, 2 * size * (topFraction - bottomFraction) - needed);
  camera.orthographicSize = size;
  Vector3 at = camera.transform().localPosition;
  at.y = bottom - spare / 2 - (bottomFraction - 0.5f) * 2 * size;
  camera.transform().localPosition = at;
}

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

  Camera& camera = MakeMainCamera(w, Color::FromBytes(0x2D, 0x3C, 0x8C));
  SpriteRenderer& backdrop = MakeBackdrop(w);
  Managers::BoardManager& board = MakeBoard(w);

  auto& hand = w.CreateGameObject("handObject");
  auto& handSr = hand.AddComponent<SpriteRenderer>();
  handSr.sprite = art.hand;
  handSr.size = {0.9f, 0.9f};
  handSr.sortingOrder = 300;  // over both rows and every raised cube
  // Below the first tube of the first level, pointing up at it.
  hand.transform().localPosition = {-1.1f, -1.3f, 0};
  hand.SetActive(false);
  board.handObject = &hand;

  auto& levels = w.CreateGameObject("levelManager").AddComponent<Managers::LevelManager>();
  levels.levelLoadMode = Managers::LevelLoadMode::Manual;  // the shipped collection, in its order

  auto& boosters = w.CreateGameObject("boosterManager").AddComponent<Managers::BoosterManager>();

  auto& ads = w.CreateGameObject("adsControl").AddComponent<Ads::AdsControl>();
  ads.sdk = std::make_shared<Platform::Ads::DesktopAdsSdk>(std::make_shared<Platform::MainThreadQueue>());

  GameObject& canvas = Managers::ScreenBuilders::BuildCanvas(w, "GameCanvas", 0);
  Managers::ScreenBuilders::Screens screens = Managers::ScreenBuilders::BuildScreens(w, canvas.transform());

  BuildPaymentObjects(w, setup.payments.get());
  auto& game = w.CreateGameObject("gameManager").AddComponent<Managers::GameManager>();
  std::shared_ptr<Data::GameConfig> gameConfig;
  if (auto config = Resources::Load<Data::GameConfig>("Configs/GameConfig")) {
    gameConfig = std::make_shared<Data::GameConfig>(*config);
    // The configuration names its completion effect; the scene has it.
    if (!gameConfig->tubeVfxName.empty()) {
      gameConfig->SetTubeVfx(EffectNamed(gameConfig->tubeVfxName));
      if (!gameConfig->TubeVfx())
        Debug::LogWarning("Game configuration names the effect '{0}', which the game does not have",
                          gameConfig->tubeVfxName);
    }
  }
  DressScreens(w);
  // The board between the top bar and the toast band, framed for each level's rows as it is
  // laid out, again when an added tube fills a row and whenever the window changes shape; the
  // backdrop and the tutorial hand follow the camera.
  const float delta = gameConfig ? gameConfig->outTubeDelta : 1.0f;
  board.frameRows = [cam = Ref<Camera>(camera), b = Ref<Managers::BoardManager>(board),
                     bg = Ref<SpriteRenderer>(backdrop), ui = Ref<Canvas>(canvas.GetComponent<Canvas>()),
                     delta](int widestRow, bool twoRows) {
    if (!cam || !b || !ui) return;
    // The bands in canvas units, as fractions of this window's canvas.
    const float h = ui->canvasSize().y;
    FrameBoard(*cam, *b, delta, 1 - GameBands::kTopBarBottom / h, GameBands::kToastBandTop / h, widestRow, twoRows);
    if (bg) CoverWindow(*bg, *cam);
  };
  // The tutorial hand on the tube to tap, its fingertip at the bottom cube, clear of the toast
  // band below the board.
  board.pointHandAt = [hand = Ref<GameObject>(hand)](Block::Tube& tube) {
    if (!hand) return;
    Vector3 at = tube.transform().position();
    hand->transform().localPosition = {at.x + 0.3f, at.y - tube.CalculateTubeHeight() / 2 + 0.3f, 0};
  };
  // Rows make room for an added tube (and follow a resized window) with a short slide.
  board.respaceSeconds = 0.25f;
  // Fits the camera to the window's column and frames the board, now and on every resize.
  auto& fit = w.CreateGameObject("screenFit").AddComponent<ScreenFit>();
  fit.camera = camera;
  fit.backdrop = backdrop;
  fit.board = board;
  // The home screen shows no board behind it, even one a level left there for the shop.
  GameObject& curtainObj = w.CreateGameObject("boardCurtain");
  auto& curtainSprite = curtainObj.AddComponent<SpriteRenderer>();
  curtainSprite.sortingOrder = BoardCurtain::kSortingOrder;
  auto& curtain = curtainObj.AddComponent<BoardCurtain>();
  curtain.ui = screens.uiManager;
  curtain.backdrop = backdrop;
  curtain.curtain = curtainSprite;
  PayPanels panels =
      BuildPayScreens(canvas.transform(), *screens.uiManager, setup.payments && setup.payments->isTestMode);
  if (panels.cardForm) panels.cardForm->gameObject().AddComponent<CardFieldMarks>();
  // The counter over every panel's dim, so the coins a purchase or a win brings are seen
  // arriving; under the toast.
  if (screens.coinView && screens.toastView)
    screens.coinView->transform().SetSiblingIndex(screens.toastView->transform().GetSiblingIndex());
  game.depositPanel = [](const Managers::GameManager::Commodity& commodity) {
    if (auto panel = NetWorkPayC::DepositInfoUI::Instance) panel->Show(commodity);
  };
  // A player never sees the developer panel or its coin buttons; developers ask for them.
  screens.uiManager->enableTestMode = setup.developerMode;
  game.uiManager = screens.uiManager;
  game.cubeConfig = LoadCubeKinds();
  game.gameConfig = gameConfig;
  game.levelManager = &levels;
  game.boardManager = &board;
  game.boosterManager = &boosters;

  BuildWebViewCanvas(w);
  BuildControls(w, screens, board);
}

}  // namespace Korvane::App
