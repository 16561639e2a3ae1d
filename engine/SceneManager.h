#pragma once
// Scenes are builder functions registered by name. Loading one destroys every root object
// not marked dontDestroyOnLoad and runs the builder; inside a frame this happens when the
// frame ends, outside one at once.

#include <functional>
#include <map>
#include <string>

namespace Engine {

class World;

class SceneManager {
 public:
  using Builder = std::function<void(World&)>;
  explicit SceneManager(World& w) : world_(w) {}

  void Register(const std::string& name, Builder builder);
  bool Has(const std::string& name) const { return builders_.count(name) > 0; }
  // False (with an error line) for a scene that was never registered.
  bool Load(const std::string& name);
  const std::string& activeSceneName() const { return active_; }

  // Called by the World at the end of a frame.
  void ApplyPending();

  // The current world's scenes.
  static bool LoadScene(const std::string& name);
  static std::string GetActiveSceneName();

 private:
  void LoadNow(const std::string& name);
  World& world_;
  std::map<std::string, Builder> builders_;
  std::string active_;
  std::string pending_;
};

}  // namespace Engine
