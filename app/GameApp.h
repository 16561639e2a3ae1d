#pragma once
// Runs korvane-cubes: the window (or the offscreen driver), the saved prefs, the scenes, and either
// the player's game loop or a scripted session. Returns the process exit status.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Options.h"

namespace Engine {
class World;
namespace Sdl {
class SdlApp;
}
}  // namespace Engine

namespace Korvane::App {

class MainLoop;

int RunGame(const Options& options, const std::string& executableDir);
// Where saves go without --data-dir: Application::DefaultDataPath (empty without a home folder).
std::string DefaultDataDir();
// Empty when `dir` holds the game's resources, else a message naming the folder.
std::string CheckResourceFolder(const std::filesystem::path& dir);

// The game as korvane-cubes starts it, up to its first frame: the data folder taken, the log
// file, the saves, the payment settings (and the built-in sandbox), the window, the scenes.
// RunGame drives it with the player's loop or a script; the benchmarks drive it with their own
// measured loops, so what they measure is the game as it ships.
class GameSession {
 public:
  GameSession();
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // 0 once the first scene is loaded; else the exit status, with the reason on stderr.
  int Open(const Options& options, const std::string& executableDir);
  // The script, or the player's loop until the window closes; the exit status.
  int Run();
  // What starts once the first frame is up (the sounds held until then, the art that frame
  // made painted ahead into the cache): MakeLoop's loops call it after their first frame.
  void AfterFirstFrame();
  // The player's loop over this session's window and world.
  std::unique_ptr<MainLoop> MakeLoop();
  // Saves what is left, lets go of the window and stops the payment server. Safe to call twice;
  // the destructor calls it.
  void Close();

  Engine::World& world();
  Engine::Sdl::SdlApp& app();
  const std::string& dataDir() const;
  // The build of the running program (its GNU build id), which names what the asset cache
  // holds; empty when the program carries none.
  static std::string BuildId();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace Korvane::App
