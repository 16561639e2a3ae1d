#pragma once
// The scripted driver: runs the real game loop from a text file, one step a line ('#' starts a
// comment), so end-to-end tests and screenshots need no person. Its taps, keys and text are SDL
// events put into SDL's queue, so they travel the same road as a player's: the window backend,
// the immediate-mode panels, the UI event system, the board. The whole script is read first; a
// malformed one runs nothing. Exit status: 0 when every expectation held, 1 at the first that
// failed (or when the run was interrupted), 2 for a malformed script. docs/scripts.md lists the
// steps.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace Engine {
class GameObject;
class World;
namespace Sdl {
class SdlApp;
}
}  // namespace Engine

namespace Korvane::App {

struct ScriptStep {
  int line = 0;
  std::string verb;
  std::string arg;   // first argument (a name, a path, a number, a key)
  std::string rest;  // the text after the first argument (or after the verb for expect-log)
  double number = 0;
  double number2 = 0;
};

struct ParsedScript {
  std::vector<ScriptStep> steps;
  std::string error;  // "file:line: what is wrong" when malformed
  bool ok() const { return error.empty(); }
};

// Longest wait and most frames one step may ask for: an hour of game time.
inline constexpr double kMaxWaitSeconds = 3600;
inline constexpr double kMaxFrames = 216000;

ParsedScript ParseScript(const std::string& text, const std::string& fileName);

class ScriptRunner {
 public:
  static constexpr int kPassed = 0;
  static constexpr int kFailed = 1;
  static constexpr int kMalformed = 2;

  ScriptRunner(Engine::World& world, Engine::Sdl::SdlApp& app, float fixedDt) : world_(world), app_(app), dt_(fixedDt) {}

  // The board's tube at an index.
  std::function<Engine::GameObject*(int index)> tubeAt;
  // Screen point (bottom-left origin) of a world object's centre, for taps on the world.
  std::function<std::optional<Engine::Vector2>(Engine::GameObject&)> worldPoint;
  // Where screenshots and dumps go; unset, the script's own folder. Nothing is written outside it.
  std::string screenshotDir;

  int RunFile(const std::string& path);
  int Run(const std::string& text, const std::string& fileName);
  // Why the run stopped early ("file:line: ..."), empty after a clean run.
  const std::string& message() const { return message_; }
  // True once a quit step ran.
  bool quitRequested() const { return quit_; }
  // True when the window was closed or the process asked to stop (SIGINT, SIGTERM) mid-run.
  bool interrupted() const { return interrupted_; }

 private:
  bool Execute(const ScriptStep& s);
  bool Fail(const ScriptStep& s, const std::string& what);
  bool Tap(const ScriptStep& s, Engine::Vector2 at, double holdSeconds);
  bool TapObject(const ScriptStep& s, Engine::GameObject& obj, double holdSeconds);
  std::optional<Engine::Vector2> ScreenPointOf(Engine::GameObject& obj);
  bool OutputPath(const ScriptStep& s, std::string& path);
  // Runs frames; false when the run was interrupted.
  bool Frames(long n);
  bool Frame();

  Engine::World& world_;
  Engine::Sdl::SdlApp& app_;
  float dt_;
  std::string file_;
  std::string outputDir_;
  std::string message_;
  bool quit_ = false;
  bool interrupted_ = false;
};

}  // namespace Korvane::App
