#include "web/WebGame.h"

#include <emscripten/emscripten.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/Application.h"
#include "engine/AudioClip.h"
#include "engine/Clipboard.h"
#include "engine/DataFolderLock.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Handheld.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "pay/FunctionDefine.h"
#include "pay/WebViewCanvas.h"
#include "platform/haptics/WebHaptics.h"
#include "platform/webview/WebView.h"
#include "scenes/Scenes.h"
#include "ui/HomeView.h"

namespace Korvane::Web {

namespace fs = std::filesystem;

namespace {

WebGame* gCurrent = nullptr;

std::string Take(char* p) {
  std::string out = p ? p : "";
  std::free(p);
  return out;
}

// clang-format off
EM_JS(void, page_sync_saves, (), { Module.korvane.saves.sync(); });
EM_JS(void, page_mark, (const char* name), { Module.korvane.mark(UTF8ToString(name)); });
EM_JS(void, page_text_start, (), { Module.korvane.text.start(); });
EM_JS(void, page_text_stop, (), { Module.korvane.text.stop(); });
EM_JS(char*, page_text_take, (), {
  var s = Module.korvane.text.take();
  var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
EM_JS(void, page_clipboard_set, (const char* text), { Module.korvane.clipboard.set(UTF8ToString(text)); });
EM_JS(char*, page_clipboard_get, (), {
  var s = Module.korvane.clipboard.text;
  var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
// Addresses go to a new tab (the page stays where it is); mail to the player's mail handler.
EM_JS(int, page_open_url, (const char* url), {
  var u = UTF8ToString(url);
  if (/^mailto:/i.test(u)) { window.location.href = u; return 1; }
  return window.open(u, "_blank", "noopener") ? 1 : 0;
});
// clang-format on

// What the folder holds, by name, file, size and time, read from the file system's own records
// rather than the files: the folder keeps damaged saves and the purchases kept aside, megabytes
// that need not be read every frame. A save is written to a new file renamed into place, so even
// one of the same length and millisecond shows as another file; the journal kept aside only grows.
std::string SavesSignature(const fs::path& dir) {
  std::error_code ec;
  std::ostringstream out;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out << it->path().filename().string() << ' ' << st.st_ino << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.'
        << st.st_mtim.tv_nsec << '\n';
  }
  return out.str();
}

}  // namespace

struct WebGame::Parts {
  Engine::DataFolderLock folderLock;
  Engine::World world;
  Engine::Sdl::SdlApp app;
  Platform::Haptics::WebHaptics haptics;
  std::shared_ptr<const NetWorkPayC::DeploymentSettings> payments;
};

WebGame::WebGame() : parts_(std::make_unique<Parts>()) { gCurrent = this; }

WebGame::~WebGame() {
  if (gCurrent == this) gCurrent = nullptr;
}

WebGame* WebGame::Current() { return gCurrent; }
Engine::World& WebGame::world() { return parts_->world; }

bool WebGame::Start(const StartOptions& options, std::string& error) {
  Parts& p = *parts_;
  // The browser's console is the log; a log file in the page's storage would only fill it.
  Engine::Debug::SetConsole(true);
  Engine::Debug::SetConsoleLevel(options.logLevel == "info"    ? Engine::LogLevel::Info
                                 : options.logLevel == "error" ? Engine::LogLevel::Error
                                                               : Engine::LogLevel::Warning);
  // One game per folder, held before the saves are touched, as on the desktop. The page waited
  // for the lock before it read the browser's storage, so another tab holding it now is a fault.
  std::string lockWhy;
  const auto lock = p.folderLock.Acquire(kDataDir, lockWhy);
  if (lock == Engine::DataFolderLock::Outcome::InUse) {
    error = lockWhy + "; close that tab first";
    return false;
  }
  if (lock == Engine::DataFolderLock::Outcome::Unavailable)
    Engine::Debug::LogWarning("Saves: {0}; do not open the game in a second tab", lockWhy);
  p.world.MakeCurrent();
  p.world.prefs().Open(fs::path(kDataDir) / "prefs.json");
  Engine::Application::SetPersistentDataPath(kDataDir);
  if (options.seed) p.world.random().InitState(*options.seed);
  Engine::Resources::SetRoot(kResourcesDir);

  NetWorkPayC::DeploymentSettings settings;
  if (!options.settingsJson.empty()) {
    // Read through the same reader as a settings file on the desktop, so both refuse the same.
    const fs::path file = "/tmp/korvane-settings.json";
    std::ofstream(file, std::ios::binary) << options.settingsJson;
    std::string why;
    if (!NetWorkPayC::FunctionDefine::ReadSettingsFile(file, settings, why)) {
      Engine::Debug::LogError("Payments: the page's settings cannot be used ({0}); purchases are off", why);
      settings = {};
    }
    std::error_code ec;
    fs::remove(file, ec);
  }
  // The page's own origin serves the payments unless the settings name a server.
  if (settings.payCenterUrl.empty() && !settings.payCenterAppKey.empty()) settings.payCenterUrl = options.origin;
  settings.isTestMode = settings.buildCode == "sandbox";
  p.payments = std::make_shared<const NetWorkPayC::DeploymentSettings>(settings);

  // Frames are placed by the page, which knows where the canvas is: game pixels go as they are.
  Platform::WebViewService::SetPlacement(
      [](const Platform::WebViewRect& r) { return Platform::WebViewPlace{r, 0}; });
  Platform::Haptics::Haptics::SetCurrent(&p.haptics);
  Engine::Handheld::SetVibrateHook([this] { parts_->haptics.Vibrate(); });
  Engine::Application::SetUrlOpener([](const std::string& url) { return page_open_url(url.c_str()) != 0; });

  Engine::Sdl::SdlAppConfig config;
  config.resourcesDir = kResourcesDir;
  if (!p.app.Init(config, error)) return false;
  // SDL's renderer, made without vsync, has put the page's frame loop on timeouts, run as fast as
  // they come (some 200 frames a second, a phone's battery spent on frames nobody sees): the page
  // draws when the browser does instead, at the display's rate.
  emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
  // The browser's clipboard in place of SDL's (which has none here).
  Engine::Clipboard::SetBackend(
      {[] { return Take(page_clipboard_get()); }, [](const std::string& text) { page_clipboard_set(text.c_str()); }});
  p.app.Attach(p.world);

  // No threads in the page: the sounds are made before the first frame that needs them.
  Engine::AudioClip::backgroundMaking = false;
  App::SceneSetup setup;
  setup.payments = p.payments;
  App::RegisterScenes(p.world, setup);
  const std::string scene = options.firstScene.empty() ? "Splash" : options.firstScene;
  if (!Engine::SceneManager::LoadScene(scene)) {
    error = "no scene named " + scene;
    return false;
  }
  p.world.SetRealClock(true);
  Engine::Application::SetTargetFrameRate(60);
  savesSignature_ = SavesSignature(kDataDir);
  return true;
}

void WebGame::FeedPageText() {
  // A field being edited brings up the phone's keyboard through the page's own text field.
  Engine::EventSystem* es = Engine::EventSystem::current();
  Engine::GameObject* sel = es ? es->selectedGameObject() : nullptr;
  bool want = sel && sel->GetComponent<Engine::InputField>();
  if (want != textInput_) {
    textInput_ = want;
    if (want)
      page_text_start();
    else
      page_text_stop();
  }
  std::string typed = Take(page_text_take());
  if (typed.empty()) return;
  std::string run;
  auto flush = [&] {
    if (!run.empty()) parts_->app.PushText(run);
    run.clear();
  };
  for (char c : typed) {
    if (c == '\b') {
      flush();
      parts_->app.PushKey(Engine::Key::Backspace, true);
      parts_->app.PushKey(Engine::Key::Backspace, false);
    } else {
      run += c;
    }
  }
  flush();
}

void WebGame::Frame() {
  Parts& p = *parts_;
  const double start = emscripten_get_now();
  FeedPageText();
  p.app.PumpEvents();
  Engine::Application::ClearQuitRequest();  // a page is closed by its tab, not by the game
  float dt = p.app.PaceFrame(0);
  p.world.Tick(dt);
  NoteMilestones();
  SyncSavesIfChanged();
  // A few minutes of frames at most; the page reads and resets them.
  if (frameMs_.size() < 20000) frameMs_.push_back(emscripten_get_now() - start);
}

std::string WebGame::FrameStats() const {
  std::vector<double> ms = frameMs_;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) {
    return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
  };
  double sum = 0;
  for (double m : ms) sum += m;
  return fmt::format(R"({{"frames":{},"mean":{:.3f},"p50":{:.3f},"p95":{:.3f},"max":{:.3f}}})", ms.size(),
                     ms.empty() ? 0.0 : sum / static_cast<double>(ms.size()), at(0.5), at(0.95),
                     ms.empty() ? 0.0 : ms.back());
}

void WebGame::NoteMilestones() {
  if (!firstFrame_) {
    firstFrame_ = true;
    page_mark("firstFrame");
  }
  if (homeShown_) return;
  auto* home = Engine::FindObjectOfType<Managers::HomeView>();
  if (!home || !home->gameObject().activeInHierarchy()) return;
  auto* group = home->gameObject().GetComponent<Engine::CanvasGroup>();
  if (group && group->alpha < 0.999f) return;
  homeShown_ = true;
  page_mark("homeShown");
}

void WebGame::SyncSavesIfChanged() {
  // Prefs writes the file whole and renames it into place; the browser stores the folder's
  // changes in one transaction, so what is stored is always a whole save.
  std::string now = SavesSignature(kDataDir);
  if (now == savesSignature_) return;
  savesSignature_ = std::move(now);
  page_sync_saves();
}

}  // namespace Korvane::Web
