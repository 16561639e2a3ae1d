// The game screen as the real scene lays it out, drawn by the real renderer: on the largest
// board the shipped levels have, with its three added tubes, neighbours keep a margin, nothing
// that flies or hops over the board passes behind the top bar, a toast stays in its band clear of
// the boosters and the lower row, and every toast kind and price tag reads at 4.5:1 or better
// on the presented frame.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/ShotContrast.h"
#include "art/GameArt.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/FixedStep.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/render/SortingOffset.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sdl/SdlApp.h"
#include "engine/ui/RectTransform.h"
#include "game/board/BoardManager.h"
#include "game/board/Tube.h"
#include "game/data/LevelData.h"
#include "game/managers/BoosterManager.h"
#include "game/managers/GameManager.h"
#include "scenes/GamePrefabs.h"
#include "scenes/PlayScene.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenSkin.h"
#include "ui/GameView.h"
#include "ui/UIBoosterButton.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;
using Korvane::Block::Tube;

// WCAG contrast of two colours.
double Contrast(Engine::Color a, Engine::Color b) {
  auto lum = [](Engine::Color c) {
    return 0.2126 * KorvaneTest::Linear(c.r * 255) + 0.7152 * KorvaneTest::Linear(c.g * 255) +
           0.0722 * KorvaneTest::Linear(c.b * 255);
  };
  double x = lum(a), y = lum(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The level of the shipped set with the most tubes (the first of them).
int LargestLevel() {
  Engine::Resources::SetRoot(fs::path(KORVANE_SOURCE_DIR) / "resources");
  int best = 1;
  size_t most = 0;
  for (int n = 1;; ++n) {
    auto level = Engine::Resources::Load<Korvane::Data::LevelData>("Data/SO/Level" + std::to_string(n));
    if (!level) break;
    size_t tubes = level->Tubes() ? level->Tubes()->size() : 0;
    if (tubes > most) most = tubes, best = n;
  }
  return best;
}

class LayoutFixture : public ::testing::Test {
 protected:
  // The game scene on the given level, its opening fall over.
  void Start(int levelToPlay) {
    base = fs::temp_directory_path() / ("korvane-layout-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "data");
    Engine::Sdl::SdlAppConfig cfg;
    cfg.headless = true;
    cfg.audio = false;
    cfg.resourcesDir = (fs::path(KORVANE_SOURCE_DIR) / "resources").string();
    std::string error;
    ASSERT_TRUE(app.Init(cfg, error)) << error;
    app.Attach(w);
    Engine::Resources::SetRoot(fs::path(KORVANE_SOURCE_DIR) / "resources");
    Engine::Application::SetPersistentDataPath((base / "data").string());
    level = levelToPlay;
    w.prefs().SetInt("CurrentGameLevel", level);
    {
      Engine::World::BuildScope scope(w);
      Korvane::App::BuildPlayScene(w, Korvane::App::SceneSetup{});
    }
    w.Frames(2);
    game = Korvane::Managers::GameManager::InstanceIfAny();
    ASSERT_NE(game, nullptr);
    board = game->GetBoardManager();
    ui = dynamic_cast<Korvane::Managers::UIManager*>(game->GetUIManager());
    ASSERT_TRUE(board && ui);
    Tap("GameCanvas/HomeView/normalModeButton");
    w.Step(3.5f);  // every tube's opening fall
  }
  void TearDown() override {
    app.Detach();
    Engine::Application::SetPersistentDataPath("");
    Engine::Resources::SetRoot({});
    fs::remove_all(base);
  }

  Engine::RectTransform* RectOf(const std::string& path) {
    Engine::GameObject* obj = w.FindIncludingInactive(path);
    return obj ? dynamic_cast<Engine::RectTransform*>(&obj->transform()) : nullptr;
  }
  // Screen rectangle (pixels, bottom-left origin) of a UI object.
  Rect ScreenRect(const std::string& path) {
    Engine::RectTransform* rt = RectOf(path);
    EXPECT_NE(rt, nullptr) << path;
    return rt ? rt->ScreenRect() : Rect{};
  }
  void Tap(const std::string& path) {
    Vector2 c = ScreenRect(path).center();
    w.input().FeedMousePosition(c);
    w.input().FeedMouseButton(0, true);
    w.Frames(1);
    w.input().FeedMouseButton(0, false);
    w.Frames(1);
  }
  float ScreenY(Vector3 world) { return Engine::Camera::main()->WorldToScreenPoint(world).y; }
  float ScreenX(Vector3 world) { return Engine::Camera::main()->WorldToScreenPoint(world).x; }
  void AddThreeTubes() {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(board->AddNewTube()) << i;
    w.Step(0.4f);  // the rows have slid into place
  }
  // The lowest edge of anything in the top bar.
  float TopBarBottom() {
    float bottom = 1e9f;
    for (const char* p : {"GameCanvas/GameView/backButton", "GameCanvas/GameView/resetButton",
                          "GameCanvas/GameView/levelImage", "GameCanvas/GameView/shopButton", "GameCanvas/CoinView"})
      bottom = std::min(bottom, ScreenRect(p).y);
    return bottom;
  }
  // Where a tube's glass ends at the bottom, on the screen.
  float TubeFoot(const Tube& t) {
    return ScreenY(t.transform().TransformPoint({0, -t.CalculateTubeHeight() / 2, 0}));
  }

  fs::path base;
  Engine::Sdl::SdlApp app;
  Engine::TestWorld w;
  int level = 1;
  Korvane::Managers::GameManager* game = nullptr;
  Korvane::Managers::BoardManager* board = nullptr;
  Korvane::Managers::UIManager* ui = nullptr;
};

// The board of two rows with the most tubes, and level 1's single row of three.
class PlaySceneLayoutTest : public LayoutFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Start(GetParam() ? LargestLevel() : 1);
    ASSERT_EQ(board->rowUp->childCount() > 0, GetParam()) << "level " << level;
  }
  // The rows the board uses, the lowest last.
  std::vector<Engine::Transform*> Rows() {
    if (!GetParam()) return {board->rowCenter.get()};
    return {board->rowUp.get(), board->rowDown.get()};
  }
};

INSTANTIATE_TEST_SUITE_P(Boards, PlaySceneLayoutTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "TwoRows" : "OneRow"); });

class PlaySceneLookTest : public LayoutFixture {
 protected:
  void SetUp() override { Start(LargestLevel()); }
};

TEST_P(PlaySceneLayoutTest, AfterThreeAddedTubesEveryRowKeepsAMarginAndStaysOnScreen) {
  AddThreeTubes();
  const float ppu = static_cast<float>(w.screenHeight) / (2 * Engine::Camera::main()->orthographicSize);
  for (Engine::Transform* row : Rows()) {
    ASSERT_GE(row->childCount(), 2);
    float left = -1, right = -1;
    for (int j = 0; j < row->childCount(); ++j) {
      const Tube& t = *row->GetChild(j)->gameObject().GetComponent<Tube>();
      float half = t.tubeWidth * t.transform().lossyScale().x / 2;
      float l = ScreenX(t.transform().position() - Vector3{half, 0, 0});
      float r = ScreenX(t.transform().position() + Vector3{half, 0, 0});
      if (j == 0) {
        left = l;
      } else {
        EXPECT_GE(l - right, Korvane::App::kRowMargin * ppu - 0.5f) << row->name() << " " << j;
      }
      right = r;
    }
    EXPECT_GE(left, 0) << row->name();
    EXPECT_LE(right, static_cast<float>(w.screenWidth)) << row->name();
  }
}

TEST_P(PlaySceneLayoutTest, NothingThatRisesOverTheBoardPassesBehindTheTopBar) {
  AddThreeTubes();
  const float bar = TopBarBottom();
  const float lift = game->GetGameConfig() ? game->GetGameConfig()->cubeElevationHeight : 0.75f;
  const auto& tubes = board->SpawnedTubes();
  float highest = -1e9f;
  for (const auto& s : tubes)
    for (const auto& t : tubes) {
      if (s.get() == t.get()) continue;
      float scale = s->transform().lossyScale().y;
      // The highest start a flight has: a full tube's top cube, lifted.
      Vector3 start = s->GetCubePlacementPointWorld(s->Volume() - 1) + Vector3{0, lift * scale, 0};
      Vector3 out1 = s->GetOutTubePosition(), out2 = t->GetOutTubePosition();
      Vector3 end = t->GetCubePlacementPointWorld(0);
      for (int i = 0; i <= 200; ++i) {
        Vector3 p = Korvane::Managers::BoardManager::CalculatePositionAlongPath(start, out1, out2, end,
                                                                               static_cast<float>(i) / 200);
        highest = std::max(highest, ScreenY(p + Vector3{0, Korvane::App::BoardLook::kCubeSize / 2 * scale, 0}));
      }
    }
  EXPECT_LE(highest, bar) << "a flying cube's top edge against the bar's lowest edge";
  // The cap of a completed tube hops 2 units up from where it rests.
  float cap = -1e9f;
  for (const auto& t : tubes) {
    Vector3 rest = t->cap->transform().position();
    cap = std::max(cap, ScreenY(rest + Vector3{0, 2 + 0.17f, 0}));
  }
  EXPECT_LE(cap, bar);
}

TEST_P(PlaySceneLayoutTest, AToastStaysInItsBandClearOfTheBoostersAndTheLowerRow) {
  AddThreeTubes();
  float foot = 1e9f;  // the lowest tube's foot
  for (const auto& t : board->SpawnedTubes()) foot = std::min(foot, TubeFoot(*t));
  float boosters = 0;  // the boosters' top, badges and price tags included
  for (const char* b : {"undoButton", "addTubeButton"})
    for (const char* part : {"", "/countImage", "/coinImage"})
      boosters =
          std::max(boosters, ScreenRect(std::string("GameCanvas/GameView/") + b + part).y +
                                 ScreenRect(std::string("GameCanvas/GameView/") + b + part).height);
  ASSERT_LT(boosters, foot);
  // The longest message the game shows, through its whole slide in and out.
  ui->ShowToast("Only Same Color Block Can Be Placed On Top Of Each Other", 1,
                Korvane::Managers::UIBoosterButton::kYellow);
  for (int frame = 0; frame < 100; ++frame) {
    w.Frames(1);
    Rect r = ScreenRect("GameCanvas/ToastView");
    EXPECT_GE(r.y, boosters) << "frame " << frame;
    EXPECT_LE(r.y + r.height, foot) << "frame " << frame;
  }
}

// Every kind of toast and both price tags, measured on the frame the renderer presents.
TEST_F(PlaySceneLookTest, ToastsAndPriceTagsReadAtFourAndAHalfToOne) {
  for (const auto& style : Korvane::App::ToastStyles())
    EXPECT_GE(Contrast(style.strip, style.text), 4.5) << "the palette's own colours";
  auto* boosters = game->GetBoosterManager();
  for (auto type : {Korvane::Data::BoosterType::Undo, Korvane::Data::BoosterType::AddTube})
    boosters->GetBoosterData(type)->currentCount = 0;
  ui->gameView->RefreshBoosterStates();
  struct Kind {
    const char* name;
    Engine::Color asked;
  };
  const Kind kinds[] = {{"warning", Korvane::Managers::UIBoosterButton::kYellow},
                        {"information", Korvane::Managers::UIBoosterButton::kBlue},
                        {"error", Korvane::Managers::UIBoosterButton::kRed}};
  fs::path shots = fs::path(KORVANE_BINARY_DIR) / "e2e-shots" / "layout";
  fs::create_directories(shots);
  for (const Kind& k : kinds) {
    ui->ShowToast("Not enough coins to purchase booster!", 2, k.asked);
    w.Step(0.5f);
    fs::path png = shots / (std::string("toast_") + k.name + ".png");
    ASSERT_TRUE(app.SaveScreenshot(png.string()));
    KorvaneTest::Shot shot(png);
    ASSERT_NE(shot.s, nullptr);
    for (const char* text : {"GameCanvas/ToastView/messageText", "GameCanvas/GameView/undoButton/coinImage/coinText",
                             "GameCanvas/GameView/addTubeButton/coinImage/coinText"}) {
      Rect r = ScreenRect(text);
      double ratio = shot.Contrast(r.x, r.y, r.width, r.height);
      std::printf("contrast %-12s %-55s %5.1f:1\n", k.name, text, ratio);
      EXPECT_GE(ratio, 4.5) << k.name << ": " << text;
    }
    w.Step(2);
  }
}

// A restart on the two-row board: the lower row's cubes fall from above their tubes, through
// the upper row's place; they pass behind the upper row's tubes and cubes, not over them.
TEST_F(PlaySceneLookTest, ARestartsFallingCubesPassBehindTheUpperRow) {
  ASSERT_TRUE(board->ResetLevel());
  w.Frames(6);
  auto drawn = [](const Engine::SpriteRenderer& sr) { return sr.sortingOrder + Engine::SortingOffset::Of(sr.transform()); };
  int upperLowest = 1 << 30, lowerCubeHighest = -(1 << 30);
  for (auto* sr : board->rowUp->gameObject().GetComponentsInChildren<Engine::SpriteRenderer>())
    upperLowest = std::min(upperLowest, drawn(*sr));
  int falling = 0;
  for (const auto& t : board->SpawnedTubes()) {
    if (t->transform().parent() != board->rowDown.get()) continue;
    for (const auto& c : t->SpawnedCubes()) {
      falling += c->transform().position().y > t->GetCubePlacementPointWorld(t->Volume() - 1).y;
      for (auto* sr : c->gameObject().GetComponentsInChildren<Engine::SpriteRenderer>())
        lowerCubeHighest = std::max(lowerCubeHighest, drawn(*sr));
    }
  }
  EXPECT_GT(falling, 0) << "caught while they fall";
  EXPECT_LT(lowerCubeHighest, upperLowest);
}

}  // namespace

namespace {

// Each board is framed for its own rows when it is laid out: level 1's single row of three is
// shown much larger than the largest board, and an added tube that fills the row zooms out.
class PlaySceneFramingTest : public LayoutFixture {
 protected:
  void SetUp() override { Start(1); }
  float TubeHeightOnScreen(int i) {
    const Tube& t = *board->GetTube(i);
    return ScreenY(t.transform().TransformPoint({0, t.CalculateTubeHeight() / 2, 0})) - TubeFoot(t);
  }
  void Play(int n) {
    board->SetLevelData(Engine::Resources::Load<Korvane::Data::LevelData>("Data/SO/Level" + std::to_string(n)));
    board->StartGame();
    w.Step(3.5f);
  }
  // Whether the tutorial hand's fingertip side lies over the tube.
  bool HandOver(int i) {
    const Tube& t = *board->GetTube(i);
    float half = t.tubeWidth / 2;
    float x = ScreenX(board->handObject->transform().position() - Vector3{0.3f, 0, 0});
    return x >= ScreenX(t.transform().position() - Vector3{half, 0, 0}) &&
           x <= ScreenX(t.transform().position() + Vector3{half, 0, 0});
  }
};

}  // namespace

TEST_F(PlaySceneFramingTest, ABoardIsFramedForItsOwnRows) {
  ASSERT_EQ(board->GetTubeCount(), 3);
  const float small = TubeHeightOnScreen(0);
  EXPECT_TRUE(board->handObject->activeSelf());
  EXPECT_TRUE(HandOver(0)) << "the tutorial hand points at the first tube";
  // Three added tubes make a row of six: the view widens, the hand follows the first tube.
  AddThreeTubes();
  const float six = TubeHeightOnScreen(0);
  EXPECT_LT(six, small * 0.95f);
  EXPECT_TRUE(HandOver(0));
  const int largest = LargestLevel();
  Play(largest);
  ASSERT_GE(board->GetTubeCount(), 9);
  const float large = TubeHeightOnScreen(0);
  EXPECT_GE(small, 1.4f * large) << "level 1 against level " << largest;
  // And back to a small board: it is shown large again.
  Play(1);
  EXPECT_NEAR(TubeHeightOnScreen(0), small, 0.5f);
}

// An added tube pops in where it is to stand while its row slides over to make room, instead of
// appearing at once with the row snapping.
TEST_F(PlaySceneFramingTest, AnAddedTubePopsInAndItsRowSlides) {
  ASSERT_EQ(board->GetTubeCount(), 3);
  std::vector<float> before;
  for (int i = 0; i < 3; ++i) before.push_back(board->GetTube(i)->transform().localPosition.x);
  ASSERT_TRUE(board->AddNewTube());
  Tube& added = *board->GetTube(3);
  w.Frames(2);
  EXPECT_LT(added.transform().localScale.x, 0.6f) << "popping in";
  const float first = board->GetTube(0)->transform().localPosition.x;
  w.Step(0.5f);
  EXPECT_NEAR(added.transform().localScale.x, 1, 1e-3);
  const float w4 = Korvane::Managers::BoardManager::VisibleWidth();
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(board->GetTube(i)->transform().localPosition.x, Korvane::Managers::BoardManager::SlotX(i, 4, w4), 1e-3)
        << "tube " << i << " in its place";
  const float final0 = board->GetTube(0)->transform().localPosition.x;
  EXPECT_NE(before[0], final0) << "the row made room";
  EXPECT_GT(std::fabs(first - before[0]), 1e-4) << "under way two frames in";
  EXPECT_GT(std::fabs(final0 - first), 1e-4) << "and not there yet";
}
