#pragma once
// The game in a web page: what korvane-cubes's desktop entry does, with the browser's services.
// The page's frame callback drives the frames (no loop of ours may block the browser), saves
// live in IndexedDB, the payment settings come from the page's origin, and checkout pages open
// in a frame over the canvas.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class World;
namespace Sdl {
class SdlApp;
}
}  // namespace Engine

namespace Korvane::Web {

// The folder the saves live in (IndexedDB behind it) and the preloaded resources.
inline constexpr const char* kDataDir = "/korvane";
inline constexpr const char* kResourcesDir = "/resources";
inline constexpr const char* kSettingsUrl = "korvane-settings.json";

class WebGame {
 public:
  WebGame();
  ~WebGame();
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  // What the page gives the game: its settings file's text (empty: payments are off), its own
  // origin ("http://127.0.0.1:8080"), the payment root unless the settings name another, and
  // from its address (?scene=Game&seed=7&log=info) the desktop's --scene, --seed and --log-level.
  struct StartOptions {
    std::string settingsJson;
    std::string origin;
    std::string firstScene;  // empty: "Splash"
    std::optional<unsigned> seed;
    std::string logLevel;  // "info", "warning" (empty: the default), "error"
  };
  // Builds the window and the scenes; false with `error` when the game cannot run.
  bool Start(const StartOptions& options, std::string& error);
  // One frame: the page's input, the world advanced by the time since the last frame, and
  // saves handed to the browser's storage when they changed.
  void Frame();

  Engine::World& world();
  static WebGame* Current();
  // How long the frames since the last reset took (input, logic and drawing), in milliseconds:
  // {"frames","mean","p50","p95","max"}.
  std::string FrameStats() const;
  void ResetFrameStats() { frameMs_.clear(); }

 private:
  void SyncSavesIfChanged();
  void FeedPageText();
  void NoteMilestones();

  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::string savesSignature_;
  bool firstFrame_ = false;
  bool homeShown_ = false;
  bool textInput_ = false;
  std::vector<double> frameMs_;
};

}  // namespace Korvane::Web
