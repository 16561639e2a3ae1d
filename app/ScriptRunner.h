#pragma once
// The scripted driver: runs the real game loop from a text file, one step a line ('#' starts a
// comment), so end-to-end tests and screenshots need no person. The whole script is read first;
// a malformed one runs nothing. Exit status: 0 when every expectation held, 1 at the first that
// failed, 2 for a malformed script.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace Engine {
class GameObject;
class World;
}  // namespace Engine

namespace Korvane::App {

struct ScriptStep {
  int line = 0;
  std::string verb;
  std::string arg;   // first argument (a name, a path, a number, a key)
  std::string rest;  // the text after the first argument (or after the verb for expect-log)
  double number = 0;
};

struct ParsedScript {
  std::vector<ScriptStep> steps;
  std::string error;  // "file:line: what is wrong" when malformed
  bool ok() const { return error.empty(); }
};

ParsedScript ParseScript(const std::string& text, const std::string& fileName);

class ScriptRunner {
 public:
  static constexpr int kPassed = 0;
  static constexpr int kFailed = 1;
  static constexpr int kMalformed = 2;

  ScriptRunner(Engine::World& world, float fixedDt) : world_(world), dt_(fixedDt) {}

  // Writes the current frame to a PNG; none means screenshots fail.
  std::function<bool(const std::string& path)> screenshot;
  // The board's tube at an index.
  std::function<Engine::GameObject*(int index)> tubeAt;
  // Screen point (bottom-left origin) of a world object's centre, for taps on the world.
  std::function<std::optional<Engine::Vector2>(Engine::GameObject&)> worldPoint;
  // Relative screenshot paths are taken from here when set.
  std::string screenshotDir;

  int RunFile(const std::string& path);
  int Run(const std::string& text, const std::string& fileName);
  // Why the run stopped early ("file:line: ..."), empty after a clean run.
  const std::string& message() const { return message_; }
  // True once a quit step ran.
  bool quitRequested() const { return quit_; }

 private:
  bool Execute(const ScriptStep& s);
  bool Fail(const ScriptStep& s, const std::string& what);
  bool Tap(const ScriptStep& s, Engine::GameObject& obj);
  std::optional<Engine::Vector2> ScreenPointOf(Engine::GameObject& obj);
  void Frames(int n);

  Engine::World& world_;
  float dt_;
  std::string file_;
  std::string message_;
  bool quit_ = false;
};

}  // namespace Korvane::App
