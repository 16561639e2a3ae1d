// The developer scene built into a world and drawn through the real renderer on SDL's offscreen
// driver; the last picture is kept in the build folder (dev-scene.png).

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/ScreenCapture.h"
#include "engine/render/Light.h"
#include "engine/sdl/PngFile.h"
#include "engine/sdl/SdlApp.h"
#include "engine/ui/Text.h"
#include "game/board/CubeManager.h"
#include "game/board/LightingEffect.h"
#include "game/board/TrailEffect.h"
#include "game/managers/LevelManager.h"
#include "game/tools/LevelDataTest.h"
#include "scenes/DevScene.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Gives each test its own headless app, world and data folder, with the developer scene built and
// one frame already run. The resource root, data path and screenshot capturer are global settings,
// so TearDown puts them back for the next test.
class DevSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sdl::SdlAppConfig cfg;
    cfg.headless = true;
    cfg.audio = false;
    std::string error;
    ASSERT_TRUE(app.Init(cfg, error)) << error;
    app.Attach(w);
    Resources::SetRoot(fs::path(KORVANE_SOURCE_DIR) / "resources");
    // The process id keeps two test runs at once apart. Tests within one process share this path
    // and rely on TearDown to empty it.
    dataDir_ = fs::temp_directory_path() / ("korvane-devscene-" + std::to_string(::getpid()));
    Application::SetPersistentDataPath(dataDir_.string());
    previous_ = ScreenCapture::SetCapturer([this](const std::string& path) { return app.SaveScreenshot(path); });
    // Comes after the resource root, data path and capturer are set, so whatever the scene reads
    // while it is built or in its first frame finds them in place.
    Korvane::App::BuildDevScene(w);
    w.Frames(1);
  }
  void TearDown() override {
    // The installed capturer holds a pointer to this fixture, so it must be replaced before the
    // fixture goes away.
    ScreenCapture::SetCapturer(previous_);
    Application::SetPersistentDataPath("");
    Resources::SetRoot({});
    fs::remove_all(dataDir_);
    app.Detach();
  }
  // Takes two frames, one with the key down and one with it up, so a following Press of the same
  // key counts as a new press.
  void Press(Engine::Key k) {
    w.input().FeedKey(k, true);
    w.Frames(1);
    w.input().FeedKey(k, false);
    w.Frames(1);
  }
  // Screen pixels of a world point in the 2D drawing (origin bottom left, as input wants it).
  Vector2 DrawnAt(Vector3 p) const {
    Vector3 s = Camera::main()->WorldToScreenPoint(p);
    return {s.x, s.y};
  }

  LogCapture log;
  Sdl::SdlApp app;
  // Declared after the app, so it is destroyed before it; TearDown has detached the two by then.
  TestWorld w;
  fs::path dataDir_;
  ScreenCapture::Capturer previous_;
};

TEST_F(DevSceneTest, HoldsTheEffectsTheToolsAndTheLevels) {
  auto* cubes = w.FindObjectOfType<Korvane::Block::CubeManager>();
  ASSERT_NE(cubes, nullptr);
  EXPECT_EQ(cubes->GetAllCubes().size(), 4u);
  ASSERT_NE(w.FindObjectOfType<Korvane::Block::TrailEffect>(), nullptr);
  EXPECT_TRUE(w.FindObjectOfType<Korvane::Block::TrailEffect>()->IsActive());
  ASSERT_NE(w.FindObjectOfType<Korvane::Block::LightingEffect>(), nullptr);
  auto* levels = w.FindObjectOfType<Korvane::Managers::LevelManager>();
  ASSERT_NE(levels, nullptr);
  EXPECT_GT(levels->TotalLevelCount(), 0);
  // The level-data check reads its sample level and list through to the end.
  EXPECT_EQ(w.FindObjectOfType<Korvane::Data::LevelDataTest>()->GetLastTestResult(), "Collection access: PASSED");
  EXPECT_TRUE(log.Contains("Level name: Level1"));
  EXPECT_TRUE(log.Contains("=== GameManager Tests Completed ==="));
  EXPECT_TRUE(log.Contains("=== LevelManager Tests Completed ==="));
  EXPECT_FALSE(log.Contains("LevelManager not found!"));
  // The scene gives its tools all they ask for: starting it warns about nothing.
  for (const auto& line : log.lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
  GameObject* info = w.Find("levelInfoText");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetComponent<Text>()->text, levels->GetCurrentLevelInfo());
}

TEST_F(DevSceneTest, AFloorCubeIsPickedWhereItIsDrawnAndSpaceLinesThemUp) {
  auto* cubes = w.FindObjectOfType<Korvane::Block::CubeManager>();
  Korvane::Block::Cube* first = cubes->GetAllCubes().front();
  Transform* body = first->transform().Find("Body");
  ASSERT_NE(body, nullptr);
  // Aims at the Body child, the part that is drawn, rather than at the cube's own origin.
  w.input().FeedMousePosition(DrawnAt(body->position()));
  w.input().FeedMouseButton(0, true);
  w.Frames(1);
  EXPECT_EQ(cubes->GetSelectedCube(), first) << "the floor camera sees the cube where it is drawn";
  w.input().FeedMouseButton(0, false);
  w.Frames(1);

  Press(Key::Space);
  w.Step(2);
  std::vector<float> xs;
  for (auto* c : cubes->GetAllCubes()) xs.push_back(c->transform().position().x);
  // Sorted because the list order need not be the left-to-right order. Four cubes 2 apart and
  // centred on 0 give -3, -1, 1, 3; the comparison is exact, so they must have come to rest on
  // their places.
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{-3, -1, 1, 3}));
}

TEST_F(DevSceneTest, TheTutorialKeysFindTheBoardOnceAGameRuns) {
  Press(Key::S);  // the game manager's own start key
  // Gives the started game time to put its tubes on the board; pressed too early, the tutorial
  // keys would have none to find.
  w.Step(2.5f);
  Press(Key::T);
  Press(Key::U);
  EXPECT_TRUE(log.Contains("BoardManager found, tutorial system should work"));
  EXPECT_TRUE(log.Contains("tubes, simulating selection of first tube")) << log.Joined();
  EXPECT_FALSE(log.Contains("No tubes found in scene"));
}

TEST_F(DevSceneTest, TheScreenshotKeyCapturesTheLitScene) {
  w.Step(0.6f);  // the trail under way and the light pulsing
  Press(Key::C);
  const LogLine* saved = nullptr;
  for (const auto& line : log.lines())
    if (line.text.rfind("📸 Screenshot saved to: ", 0) == 0) saved = &line;
  ASSERT_NE(saved, nullptr) << log.Joined();
  std::string path = saved->text.substr(std::string("📸 Screenshot saved to: ").size());
  ASSERT_TRUE(fs::exists(path)) << path;

  // The light's glow lifts the pixels around it above the plain backdrop next to it.
  SDL_Surface* raw = Engine::Sdl::LoadPng(path.c_str());
  ASSERT_NE(raw, nullptr) << "unreadable PNG";
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  auto brightness = [&](Vector2 at) {
    int x = std::clamp(static_cast<int>(at.x), 0, s->w - 1);
    int y = std::clamp(s->h - 1 - static_cast<int>(at.y), 0, s->h - 1);
    auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return p[0] + p[1] + p[2];
  };
  Light* light = w.FindObjectOfType<Light>();
  ASSERT_NE(light, nullptr);
  Vector3 lp = light->transform().position();
  // Beside the glow sprite but inside the light's range, and well outside that range.
  int nearLight = brightness(DrawnAt(lp + Vector3{0.45f, 0, 0}));
  int farFromIt = brightness(DrawnAt(lp + Vector3{0, -1.9f, 0}));
  EXPECT_GT(nearLight, farFromIt + 30);
  SDL_FreeSurface(s);
  std::error_code ec;
  fs::copy_file(path, fs::path(KORVANE_BINARY_DIR) / "dev-scene.png", fs::copy_options::overwrite_existing, ec);
}

}  // namespace
