#include "app/GameApp.h"

#include <fmt/format.h>

#include <elf.h>
#include <link.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/MainLoop.h"
#include "app/PaymentSetup.h"
#include "app/WebCheckout.h"
#include "engine/Application.h"
#include "engine/AssetCache.h"
#include "engine/AudioClip.h"
#include "engine/render/Texture.h"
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

struct GameSession::State {
  Options options;
  std::string dataDir;
  Engine::DataFolderLock folderLock;
  std::unique_ptr<Engine::World> world;
  PaymentSetup payments;
  std::unique_ptr<Engine::Sdl::SdlApp> app;
  std::unique_ptr<Platform::Haptics::DesktopHaptics> haptics;
  std::function<bool(const std::string&)> previousCapturer;
  std::function<void()> previousVibrate;
  Platform::WebViewService::Placement previousPlacement;
  bool hooked = false;
  bool closed = false;
  bool afterFirstFrameDone = false;
  std::atomic<bool> stopPainting{false};
  std::atomic<bool> firstFrameUp{false};  // the painter's second round waits for it
  std::thread painter;
};

GameSession::GameSession() : s_(std::make_unique<State>()) {}
GameSession::~GameSession() { Close(); }

Engine::World& GameSession::world() { return *s_->world; }
Engine::Sdl::SdlApp& GameSession::app() { return *s_->app; }
const std::string& GameSession::dataDir() const { return s_->dataDir; }

int GameSession::Open(const Options& options, const std::string& executableDir) {
  State& s = *s_;
  s.options = options;
  // Both checked before anything is created or opened.
  fs::path resources = options.resourcesDir.empty() ? Engine::Resources::DefaultRoot(executableDir)
                                                    : fs::path(options.resourcesDir);
  if (std::string why = CheckResourceFolder(resources); !why.empty()) {
    std::fprintf(stderr, "korvane-cubes: %s\n", why.c_str());
    return 2;
  }
  s.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  const std::string& dataDir = s.dataDir;
  if (dataDir.empty()) {
    std::fprintf(stderr, "korvane-cubes: no folder for saved progress: neither XDG_DATA_HOME nor HOME names one; "
                         "use --data-dir DIR\n");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  // One game per data folder, taken before the log or the saves are touched: two games would
  // each write their own coins and purchases over the other's.
  std::string lockWhy;
  const auto lock = s.folderLock.Acquire(dataDir, lockWhy);
  if (lock == Engine::DataFolderLock::Outcome::InUse) {
    std::fprintf(stderr, "korvane-cubes: %s; close that game first, or give this one another --data-dir\n",
                 lockWhy.c_str());
    return 2;
  }
  StartLogs(options, dataDir);
  // Art and sounds made by code are kept in the data folder for the next start.
  Engine::AssetCache::Shared().Open(fs::path(dataDir) / "made-assets.cache", BuildId());
  if (lock == Engine::DataFolderLock::Outcome::Unavailable)
    Engine::Debug::LogWarning("Saves: {0}; do not start a second game on this folder", lockWhy);
  s.world = std::make_unique<Engine::World>();
  Engine::World& world = *s.world;
  world.MakeCurrent();

  world.prefs().Open(fs::path(dataDir) / "prefs.json");
  Engine::Application::SetPersistentDataPath(dataDir);
  if (options.seed) world.random().InitState(*options.seed);

  // A bad settings file stops the game before anything opens; without a file that names a
  // server the built-in payment sandbox serves the payments.
  std::string paymentError;
  if (!s.payments.Prepare(options.settingsFile, dataDir, paymentError)) {
    std::fprintf(stderr, "korvane-cubes: %s\n", paymentError.c_str());
    return 2;
  }
  Engine::Resources::SetRoot(resources);

  s.app = std::make_unique<Engine::Sdl::SdlApp>();
  Engine::Sdl::SdlApp& app = *s.app;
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
  s.hooked = true;
  // The developer screenshot key saves through the window's renderer.
  s.previousCapturer =
      Engine::ScreenCapture::SetCapturer([&app](const std::string& path) { return app.SaveScreenshot(path); });

  s.haptics = std::make_unique<Platform::Haptics::DesktopHaptics>([&app](float st, int ms) { app.Rumble(st, ms); });
  Platform::Haptics::Haptics::SetCurrent(s.haptics.get());
  s.previousVibrate = Engine::Handheld::SetVibrateHook([h = s.haptics.get()] { h->Vibrate(); });

  // Checkout pages open in a web view over the game window (in the browser in developer mode).
  NetWorkPayC::WebViewCanvas::developerMode = options.developer;
  s.previousPlacement = PlaceWebViewsOver(app);

  // The sounds are made once the first frame is up: until then the start has the cores to
  // itself. A sound asked to play sooner (the music, as the home screen opens) starts once made.
  Engine::AudioClip::HoldMaking();
  SceneSetup setup;
  setup.developerMode = options.developer;
  setup.payments = std::make_shared<const NetWorkPayC::DeploymentSettings>(s.payments.settings());
  RegisterScenes(world, setup);
  if (!Engine::SceneManager::LoadScene(options.firstScene)) {
    std::fprintf(stderr, "korvane-cubes: no scene named '%s'\n", options.firstScene.c_str());
    return 2;
  }
  return 0;
}

int GameSession::Run() {
  State& s = *s_;
  Engine::World& world = *s.world;
  Engine::Sdl::SdlApp& app = *s.app;
  int status = 0;
  if (!s.options.scriptFile.empty()) {
    world.SetRealClock(false);
    Engine::AudioClip::MakeHeld();  // a script's frames are its own: nothing waits for a first one
    ScriptRunner runner(world, app, s.options.fixedDt.value_or(1.0f / 60.0f));
    // Without --screenshot-dir a script's files go with the saves, never beside the script,
    // which may sit in the source tree.
    runner.screenshotDir = s.options.screenshotDir.empty() ? (fs::path(s.dataDir) / "Screenshots").string()
                                                           : s.options.screenshotDir;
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
      Engine::Vector3 sp = cam->WorldToScreenPoint(at);
      return Engine::Vector2{sp.x, sp.y};
    };
    status = runner.RunFile(s.options.scriptFile);
    if (!runner.message().empty()) std::fprintf(stderr, "korvane-cubes: %s\n", runner.message().c_str());
  } else {
    world.SetRealClock(!s.options.fixedDt.has_value());
    Engine::Application::SetTargetFrameRate(60);
    auto loop = MakeLoop();
    loop->RunUntil(nullptr, s.options.fixedDt);
  }
  return status;
}

std::unique_ptr<MainLoop> GameSession::MakeLoop() {
  auto loop = std::make_unique<MainLoop>(*s_->app, *s_->world);
  loop->afterFirstFrame = [this] { AfterFirstFrame(); };
  State& s = *s_;
  if (!s.painter.joinable() && !s.closed) {
    // The art is painted on a core of its own, so that no screen paints when it first opens and
    // the next start paints nothing: first what the scenes have made so far, while the first
    // frame is made (it takes what is ready and paints the rest itself), then what that frame
    // made too.
    s.painter = std::thread([&s] {
      Engine::Texture::PaintAhead(s.stopPainting);
      s.firstFrameUp.wait(false);
      if (!s.stopPainting) Engine::Texture::PaintAhead(s.stopPainting);
    });
  }
  return loop;
}

void GameSession::AfterFirstFrame() {
  State& s = *s_;
  if (s.afterFirstFrameDone || s.closed) return;
  s.afterFirstFrameDone = true;
  Engine::AudioClip::MakeHeld();
  s.firstFrameUp = true;
  s.firstFrameUp.notify_all();
}

void GameSession::Close() {
  State& s = *s_;
  if (s.closed) return;
  s.closed = true;
  s.stopPainting = true;
  s.firstFrameUp = true;
  s.firstFrameUp.notify_all();
  if (s.painter.joinable()) s.painter.join();
  Engine::AudioClip::MakeHeld();  // none stays held for whatever opens next
  // Everything on disk before the rest goes: the writer thread's saves, then what is left.
  if (s.world) s.world->prefs().SaveBeforeExit();
  if (s.hooked) {
    Engine::Handheld::SetVibrateHook(std::move(s.previousVibrate));
    Engine::ScreenCapture::SetCapturer(std::move(s.previousCapturer));
    Platform::Haptics::Haptics::SetCurrent(nullptr);
    Platform::WebViewService::SetPlacement(std::move(s.previousPlacement));
    s.app->Detach();
  }
  s.payments.Stop();  // after the last frame: nothing is waiting on it any more
  if (s.world) {
    Engine::Debug::Log("Assets: {0} pictures painted and {1} read from the made-assets cache in this run",
                       Engine::Texture::PaintedSoFar(), Engine::Texture::ReadFromCacheSoFar());
    Engine::AssetCache::Shared().Close();
  }
  Engine::Debug::Flush();
}

std::string GameSession::BuildId() {
  std::string id;
  // The main program is the first object the loader lists; its build id note names the build.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
          const unsigned char* end = p + ph.p_memsz;
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const unsigned char* name = p + sizeof(ElfW(Nhdr));
            const unsigned char* desc = name + ((note->n_namesz + 3) & ~3u);
            if (desc + note->n_descsz > end) break;
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              auto& text = *static_cast<std::string*>(out);
              for (unsigned k = 0; k < note->n_descsz; ++k) text += fmt::format("{:02x}", desc[k]);
              return 1;
            }
            p = desc + ((note->n_descsz + 3) & ~3u);
          }
        }
        return 1;  // only the main program
      },
      &id);
  return id;
}

int RunGame(const Options& options, const std::string& executableDir) {
  GameSession session;
  if (int status = session.Open(options, executableDir)) return status;
  int status = session.Run();
  session.Close();
  return status;
}

}  // namespace Korvane::App
