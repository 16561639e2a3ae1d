#pragma once
// A button panel that drives the game manager's level manager for developers: navigation, loads
// by index and by puzzle id, test mode, and completing or failing the current level. Every load
// refreshes the level info text; the level manager's events are written to the log.

#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Korvane::Managers {
class LevelManager;
}

namespace Korvane::Utils {

class LevelManagerDemo : public Engine::Component {
 public:
  Engine::Ref<Engine::Text> levelInfoText;
  Engine::Ref<Engine::Button> nextLevelButton;
  Engine::Ref<Engine::Button> previousLevelButton;
  Engine::Ref<Engine::Button> testModeButton;
  Engine::Ref<Engine::Button> loadFirstButton;
  Engine::Ref<Engine::Button> loadLastButton;
  Engine::Ref<Engine::Button> loadByIndexButton;
  Engine::Ref<Engine::Button> loadByIdButton;
  Engine::Ref<Engine::InputField> levelIndexInput;
  Engine::Ref<Engine::InputField> puzzleIdInput;
  bool enableTestModeOnStart = false;
  int testLevelIndex = 0;

  void Start() override;
  void OnDestroy() override;

  void LoadNextLevel();
  void LoadPreviousLevel();
  void LoadFirstLevel();
  void LoadLastLevel();
  void LoadLevelByIndex();
  void LoadLevelById();
  void ToggleTestMode();
  void CompleteCurrentLevel();
  void FailCurrentLevel();
  void UpdateLevelInfo();

  Managers::LevelManager* GetLevelManager() const;

  // A whole decimal integer, blanks around it allowed; none otherwise.
  static std::optional<int> ParseLevelIndex(const std::string& text);
  static std::string Trim(const std::string& text);

 private:
  void Wire(const Engine::Ref<Engine::Button>& button, void (LevelManagerDemo::*action)());
  void SetTestModeLabel(bool testMode);

  Engine::Ref<Managers::LevelManager> levelManager_;
  std::vector<Engine::Subscription> levelSubs_;
  // Each listener checks this token, so a destroyed demo's buttons do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Korvane::Utils
