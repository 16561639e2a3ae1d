/*
 * Connects scene buttons and input fields to a LevelManager and shows its state as text. Start
 * wires the buttons, takes the manager from the GameManager, subscribes to its events and then
 * sets the label and info text. A click runs one action, which calls the manager, if there is one,
 * and refreshes the text. OnDestroy cuts both links: alive_ guards the button listeners,
 * levelSubs_ holds the event subscriptions.
 */
#include "game/tools/LevelManagerDemo.h"

#include <charconv>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "game/managers/GameManager.h"
#include "game/managers/LevelManager.h"

namespace Korvane::Utils {

using Engine::Debug;
using Managers::LevelManager;

namespace {
std::string LevelName(const LevelManager::LevelPtr& level) { return level ? level->name : "null"; }
}  // namespace

// The listener holds only a weak_ptr, so it does not keep the flag in being; once OnDestroy has
// dropped alive_, lock() gives null and a late click does not touch this. An unset button is
// skipped.
void LevelManagerDemo::Wire(const Engine::Ref<Engine::Button>& button, void (LevelManagerDemo::*action)()) {
  Engine::Button* b = button.get();
  if (!b) return;
  std::weak_ptr<bool> alive = alive_;
  b->onClick.AddListener([this, alive, action] {
    if (alive.lock()) (this->*action)();
  });
}

void LevelManagerDemo::Start() {
  Wire(nextLevelButton, &LevelManagerDemo::LoadNextLevel);
  Wire(previousLevelButton, &LevelManagerDemo::LoadPreviousLevel);
  Wire(testModeButton, &LevelManagerDemo::ToggleTestMode);
  Wire(loadFirstButton, &LevelManagerDemo::LoadFirstLevel);
  Wire(loadLastButton, &LevelManagerDemo::LoadLastLevel);
  Wire(loadByIndexButton, &LevelManagerDemo::LoadLevelByIndex);
  Wire(loadByIdButton, &LevelManagerDemo::LoadLevelById);

  Managers::GameManager* gm = Managers::GameManager::Instance();
  LevelManager* lm = gm ? gm->GetLevelManager() : nullptr;
  // The buttons are already wired by now, but without levelManager_ their actions do nothing.
  if (!lm) {
    Debug::LogError("LevelManager not found! Make sure it's attached to GameManager.");
    return;
  }
  levelManager_ = lm;
  if (lm->TotalLevelCount() == 0)
    Debug::LogWarning(
        "LevelManager appears to be not initialized. Make sure GameManager has called Init() on LevelManager.");

  levelSubs_.push_back(lm->OnLevelLoaded.Subscribe([this](LevelManager::LevelPtr level) {
    Debug::Log("Demo: Level loaded - {0}", LevelName(level));
    UpdateLevelInfo();
  }));
  levelSubs_.push_back(lm->OnLevelCompleted.Subscribe(
      [](LevelManager::LevelPtr level) { Debug::Log("Demo: Level completed - {0}", LevelName(level)); }));
  levelSubs_.push_back(lm->OnLevelFailed.Subscribe(
      [](LevelManager::LevelPtr level) { Debug::Log("Demo: Level failed - {0}", LevelName(level)); }));
  levelSubs_.push_back(
      lm->OnLevelIndexChanged.Subscribe([](int index) { Debug::Log("Demo: Level index changed to {0}", index); }));

  // Runs after the subscriptions, so events raised by the switch are seen. A manager already in
  // test mode is left alone, since toggling would turn it off.
  if (enableTestModeOnStart && !lm->IsTestMode()) ToggleTestMode();
  SetTestModeLabel(lm->IsTestMode());
  UpdateLevelInfo();
}

void LevelManagerDemo::OnDestroy() {
  *alive_ = false;
  alive_.reset();
  levelSubs_.clear();
}

LevelManager* LevelManagerDemo::GetLevelManager() const { return levelManager_.get(); }

// The text is refreshed even when the manager refuses to move, so it shows the present state
// either way.
void LevelManagerDemo::LoadNextLevel() {
  if (auto* lm = GetLevelManager()) lm->LoadNextLevel();
  UpdateLevelInfo();
}

void LevelManagerDemo::LoadPreviousLevel() {
  if (auto* lm = GetLevelManager()) lm->LoadPreviousLevel();
  UpdateLevelInfo();
}

void LevelManagerDemo::LoadFirstLevel() {
  if (auto* lm = GetLevelManager()) lm->LoadFirstLevel();
  UpdateLevelInfo();
}

void LevelManagerDemo::LoadLastLevel() {
  if (auto* lm = GetLevelManager()) lm->LoadLastLevel();
  UpdateLevelInfo();
}

void LevelManagerDemo::LoadLevelByIndex() {
  LevelManager* lm = GetLevelManager();
  if (!lm || !levelIndexInput) return;
  // Indexes count from zero: entering 0 asks for level number 1. No range test is made here, so -3
  // is passed on as it is.
  std::optional<int> index = ParseLevelIndex(levelIndexInput->text());
  if (!index) {
    Debug::LogWarning("Invalid level index entered");
    return;
  }
  lm->LoadLevel(*index);
  UpdateLevelInfo();
}

void LevelManagerDemo::LoadLevelById() {
  LevelManager* lm = GetLevelManager();
  if (!lm || !puzzleIdInput) return;
  std::string id = Trim(puzzleIdInput->text());
  if (id.empty()) {
    Debug::LogWarning("No puzzle ID entered");
    return;
  }
  lm->LoadLevelByPuzzleId(id);
  UpdateLevelInfo();
}

void LevelManagerDemo::ToggleTestMode() {
  LevelManager* lm = GetLevelManager();
  if (!lm) return;
  bool testMode = !lm->IsTestMode();
  // The manager gets its own puzzle id back, while the index comes from this component.
  lm->SetTestMode(testMode, testLevelIndex, lm->TestLevelPuzzleId());
  SetTestModeLabel(testMode);
  UpdateLevelInfo();
}

void LevelManagerDemo::SetTestModeLabel(bool testMode) {
  if (!testModeButton) return;
  if (auto* label = testModeButton->gameObject().GetComponentInChildren<Engine::Text>(true))
    label->text = testMode ? "Disable Test Mode" : "Enable Test Mode";
}

void LevelManagerDemo::CompleteCurrentLevel() {
  if (auto* lm = GetLevelManager()) lm->CompleteCurrentLevel();
}

void LevelManagerDemo::FailCurrentLevel() {
  if (auto* lm = GetLevelManager()) lm->FailCurrentLevel();
}

void LevelManagerDemo::UpdateLevelInfo() {
  LevelManager* lm = GetLevelManager();
  if (lm && levelInfoText) levelInfoText->text = lm->GetCurrentLevelInfo();
}

// For "  ab " first is 2 and last is 3, so two characters are kept. Text of blanks alone returns
// early, so the second search is sure to find something.
std::string LevelManagerDemo::Trim(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Takes the whole trimmed text or nothing: " +7 " gives 7, while "12a" gives none because parsing
// stops before the a. from_chars accepts no plus sign, so it is removed beforehand; a number too
// large for int sets ec and also gives none.
std::optional<int> LevelManagerDemo::ParseLevelIndex(const std::string& text) {
  std::string s = Trim(text);
  // A leading plus is allowed, as long as a digit follows.
  if (s.size() > 1 && s.front() == '+' && s[1] >= '0' && s[1] <= '9') s.erase(0, 1);
  if (s.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace Korvane::Utils
