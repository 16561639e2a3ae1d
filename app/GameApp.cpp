#include "app/GameApp.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/MainLoop.h"
#include "app/PaymentSetup.h"
#include "app/WebCheckout.h"
#include "engine/Application.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/DataFolderLock.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Handheld.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/ScreenCapture.h"
#include "engine/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sdl/SdlApp.h"
#include "game/board/BoardManager.h"
#include "pay/WebViewCanvas.h"
#include "platform/haptics/DesktopHaptics.h"
#include "scenes/Scenes.h"
#include "script/ScriptRunner.h"

namespace Korvane::App {

namespace fs = std::filesystem;

std::string DefaultDataDir() { return Engine::Application::DefaultDataPath(); }

std::string CheckResourceFolder(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    return fmt::format("no resource folder at {0}; --resources DIR names the game's resources folder", dir.string());
  // Without these the game would open on an empty board.
  for (const char* needed : {"Configs/CubeConfig.json", "Configs/LevelCollection.json"})
    if (!fs::is_regular_file(dir / needed, ec))
      return fmt::format("{0} is not the game's resource folder: {1} is missing", dir.string(), needed);
  return {};
}

namespace {
// The console shows warnings and errors unless asked for more or less; the file keeps everything.
void StartLogs(const Options& options, const std::string& dataDir) {
  Engine::Debug::SetConsole(options.logLevel != "off");
  Engine::Debug::SetConsoleLevel(options.logLevel == "info"    ? Engine::LogLevel::Info
                                 : options.logLevel == "error" ? Engine::LogLevel::Error
                                                               : Engine::LogLevel::Warning);
  std::string file = (fs::path(dataDir) / "korvane-cubes.log").string();
  if (!Engine::Debug::OpenLogFile(file)) Engine::Debug::LogWarning("Log: cannot write {0}; logging to the console only", file);
}
}  // namespace

int RunGame(const Options& options, const std::string& executableDir) {
  // Both checked before anything is created or opened.
  fs::path resources = options.resourcesDir.empty() ? Engine::Resources::DefaultRoot(executableDir)
                                                    : fs::path(options.resourcesDir);
  if (std::string why = CheckResourceFolder(resources); !why.empty()) {
    std::fprintf(stderr, "korvane-cubes: %s\n", why.c_str());
    return 2;
  }
  std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  if (dataDir.empty()) {
    std::fprintf(stderr, "korvane-cubes: no folder for saved progress: neither XDG_DATA_HOME nor HOME names one; "
                         "use --data-dir DIR\n");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  // One game per data folder, taken before the log or the saves are touched: two games would
  // each write their own coins and purchases over the other's.
  Engine::DataFolderLock folderLock;
  std::string lockWhy;
  const auto lock = folderLock.Acquire(dataDir, lockWhy);
  if (lock == Engine::DataFolderLock::Outcome::InUse) {
    std::fprintf(stderr, "korvane-cubes: %s; close that game first, or give this one another --data-dir\n",
                 lockWhy.c_str());
    return 2;
  }
  StartLogs(options, dataDir);
  if (lock == Engine::DataFolderLock::Outcome::Unavailable)
    Engine::Debug::LogWarning("Saves: {0}; do not start a second game on this folder", lockWhy);
  Engine::World world;
  world.MakeCurrent();

  world.prefs().Open(fs::path(dataDir) / "prefs.json");
  Engine::Application::SetPersistentDataPath(dataDir);
  if (options.seed) world.random().InitState(*options.seed);

  // A bad settings file stops the game before anything opens; without a file that names a
  // server the built-in payment sandbox serves the payments.
  PaymentSetup payments;
  std::string paymentError;
  if (!payments.Prepare(options.settingsFile, dataDir, paymentError)) {
    std::fprintf(stderr, "korvane-cubes: %s\n", paymentError.c_str());
    return 2;
  }
  Engine::Resources::SetRoot(resources);

  Engine::Sdl::SdlApp app;
  Engine::Sdl::SdlAppConfig config;
  config.headless = options.headless;
  config.resourcesDir = resources.string();
  // A headless script draws only the frames it saves; in a window every frame is shown.
  config.drawEveryFrame = options.scriptFile.empty() || !options.headless;
  std::string error;
  if (!app.Init(config, error)) {
    std::fprintf(stderr, "korvane-cubes: %s\n", error.c_str());
    return 1;
  }
  app.Attach(world);
  // The developer screenshot key saves through the window's renderer.
  auto previousCapturer =
      Engine::ScreenCapture::SetCapturer([&app](const std::string& path) { return app.SaveScreenshot(path); });

  Platform::Haptics::DesktopHaptics haptics([&app](float s, int ms) { app.Rumble(s, ms); });
  Platform::Haptics::Haptics::SetCurrent(&haptics);
  auto previousVibrate = Engine::Handheld::SetVibrateHook([&haptics] { haptics.Vibrate(); });

  // Checkout pages open in a web view over the game window (in the browser in developer mode).
  NetWorkPayC::WebViewCanvas::developerMode = options.developer;
  auto previousPlacement = PlaceWebViewsOver(app);

  SceneSetup setup;
  setup.developerMode = options.developer;
  setup.payments = std::make_shared<const NetWorkPayC::DeploymentSettings>(payments.settings());
  RegisterScenes(world, setup);
  if (!Engine::SceneManager::LoadScene(options.firstScene)) {
    std::fprintf(stderr, "korvane-cubes: no scene named '%s'\n", options.firstScene.c_str());
    return 2;
  }

  int status = 0;
  if (!options.scriptFile.empty()) {
    world.SetRealClock(false);
    ScriptRunner runner(world, app, options.fixedDt.value_or(1.0f / 60.0f));
    // Without --screenshot-dir a script's files go with the saves, never beside the script,
    // which may sit in the source tree.
    runner.screenshotDir =
        options.screenshotDir.empty() ? (fs::path(dataDir) / "Screenshots").string() : options.screenshotDir;
    runner.tubeAt = [](int i) -> Engine::GameObject* {
      auto* board = Engine::FindObjectOfType<Managers::BoardManager>();
      auto* tube = board ? board->GetTube(i) : nullptr;
      return tube ? &tube->gameObject() : nullptr;
    };
    // World objects are tapped at their collider's centre (or their position), through the main camera.
    runner.worldPoint = [](Engine::GameObject& obj) -> std::optional<Engine::Vector2> {
      Engine::Camera* cam = Engine::Camera::main();
      if (!cam) return std::nullopt;
      Engine::Vector3 at = obj.transform().position();
      if (auto* box = obj.GetComponent<Engine::BoxCollider2D>()) at = box->worldCenter();
      Engine::Vector3 s = cam->WorldToScreenPoint(at);
      return Engine::Vector2{s.x, s.y};
    };
    status = runner.RunFile(options.scriptFile);
    if (!runner.message().empty()) std::fprintf(stderr, "korvane-cubes: %s\n", runner.message().c_str());
  } else {
    world.SetRealClock(!options.fixedDt.has_value());
    Engine::Application::SetTargetFrameRate(60);
    MainLoop loop(app, world);
    loop.RunUntil(nullptr, options.fixedDt);
  }
  world.prefs().SaveIfDirty();
  Engine::Debug::Flush();
  Engine::Handheld::SetVibrateHook(std::move(previousVibrate));
  Engine::ScreenCapture::SetCapturer(std::move(previousCapturer));
  Platform::Haptics::Haptics::SetCurrent(nullptr);
  Platform::WebViewService::SetPlacement(std::move(previousPlacement));
  app.Detach();
  payments.Stop();  // after the last frame: nothing is waiting on it any more
  return status;
}

}  // namespace Korvane::App
