/*
 * Builds the ordered list of playable levels and moves through it. Init reads the collection's
 * level names, LoadLevels turns them and the manual or auto-found levels into slots, and LoadLevel
 * resolves one slot, makes it current and raises the events. A slot holds either a level object or
 * a path that is read when needed. Slot positions are the zero-based indexes used throughout, so
 * the order in which slots are added is the play order. Test mode picks its level by puzzle ID or
 * by index and ends in the same LoadLevel.
 */
#include "game/managers/LevelManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/Debug.h"
#include "engine/Resources.h"

namespace Korvane::Managers {

using Engine::Debug;
using Engine::TF;

const char* LevelLoadModeName(LevelLoadMode mode) { return mode == LevelLoadMode::Auto ? "Auto" : "Manual"; }

void LevelManager::Init() {
  if (isInitialized) {
    Debug::LogWarning("LevelManager already initialized");
    return;
  }
  Debug::Log("LevelManager initializing...");
  InitializeLevelManager();
  LoadLevels();
  // Needs the finished list, because a test level is loaded by its position there. This raises
  // OnLevelLoaded while Init is still running, so listeners must subscribe before calling Init.
  if (isTestMode) LoadTestLevel();
  isInitialized = true;
  Debug::Log("LevelManager initialized successfully with {0} mode", LevelLoadModeName(levelLoadMode));
}

void LevelManager::InitializeLevelManager() {
  // An assigned collection takes precedence over the text file, and names already read aren't read
  // again.
  if (levelCollection || !collectionNames_.empty()) return;
  // Only the names: the levels themselves are read when they are played.
  auto text = Engine::Resources::LoadText("Configs/LevelCollection");
  // A missing file and text that can't be parsed both end as no names. LoadLevels then builds the
  // list from the additional or auto-found levels alone.
  auto names = text ? Data::LevelCollection::ParseLevelNames(*text) : std::nullopt;
  if (!names) {
    Debug::LogWarning("LevelCollection not found in Resources/Configs/. Please create one.");
    return;
  }
  std::vector<std::string> present = Engine::Resources::List(Data::LevelCollection::kLevelFolder);
  // The folder listing shows whether a level exists without opening it. Names that aren't there
  // are dropped now, so they don't take up an index that would fail when played.
  std::unordered_set<std::string> there(present.begin(), present.end());
  std::unordered_set<std::string> seen;
  collectionName_ = "LevelCollection";
  for (const std::string& name : *names) {
    if (!there.count(name)) {
      Debug::LogWarning("LevelCollection {0}: level '{1}' not found", collectionName_, name);
      continue;
    }
    // A repeated name keeps its first position. For the names A, B, A with B not in the folder,
    // the list becomes just A.
    if (seen.insert(name).second) collectionNames_.push_back(name);
  }
}

LevelManager::LevelPtr LevelManager::Resolve(const LevelSlot& slot) const {
  // A held level is returned as it is, and a slot with neither level nor path gives null. A path
  // that can't be read may also give null, so callers check the result.
  if (slot.held || slot.path.empty()) return slot.held;
  return Engine::Resources::LoadShared<Data::LevelData>(slot.path);
}

int LevelManager::IndexInAllLevels(const LevelPtr& level) const {
  if (!level) return -1;
  // Levels are matched by object, not by name, so a different object with the same name isn't
  // found. The first match wins, and -1 means not listed.
  for (size_t i = 0; i < allLevels.size(); ++i) {
    const LevelSlot& s = allLevels[i];
    if (s.held == level || (!s.path.empty() && Engine::Resources::Find<Data::LevelData>(s.path) == level))
      return static_cast<int>(i);
  }
  return -1;
}

void LevelManager::AppendUnique(const LevelPtr& level) {
  // These slots have no path and don't enter listedPaths_, which is why LoadAutoLevels also
  // searches by object when a collection is assigned.
  if (level && IndexInAllLevels(level) < 0) allLevels.push_back({level->name, {}, level});
}

void LevelManager::AppendPath(const std::string& name, const std::string& path) {
  if (listedPaths_.insert(path).second) allLevels.push_back({name, path, nullptr});
}

void LevelManager::LoadLevels() {
  // Both are cleared together. If the old paths stayed, AppendPath would refuse every level as
  // already listed and the list would come out empty.
  allLevels.clear();
  listedPaths_.clear();
  // Collection levels go in first and so keep the lowest indexes whatever the mode. Additional or
  // auto-found levels follow, without those already listed.
  if (levelCollection) {
    for (const auto& level : levelCollection->Levels()) AppendUnique(level);
    Debug::Log("Loaded {0} levels from LevelCollection", levelCollection->LevelCount());
  } else if (!collectionNames_.empty()) {
    for (const std::string& name : collectionNames_)
      AppendPath(name, std::string(Data::LevelCollection::kLevelFolder) + "/" + name);
    Debug::Log("Loaded {0} levels from LevelCollection", collectionNames_.size());
  }
  if (levelLoadMode == LevelLoadMode::Manual) {
    for (const auto& level : additionalLevels) AppendUnique(level);
    Debug::Log("Loaded {0} levels manually from Additional Levels", additionalLevels.size());
  } else {
    LoadAutoLevels();
  }
  Debug::Log("Total levels loaded: {0} (Mode: {1})", allLevels.size(), LevelLoadModeName(levelLoadMode));
}

void LevelManager::LoadAutoLevels() {
  auto found = Engine::Resources::LoadAll<Data::LevelData>("Data/SO");
  if (found.empty()) {
    Debug::LogWarning("No LevelData assets found in Resources/Data/SO folder");
    return;
  }
  std::vector<LevelPtr> levels(found.begin(), found.end());
  // Sorted before they are appended, since the position in the list fixes the play order.
  if (autoSortLevels) levels = SortLevelsByName(levels);
  for (const auto& level : levels) {
    // Levels of the collection were listed by path; the same file is the same level.
    std::string path = std::string(Data::LevelCollection::kLevelFolder) + "/" + level->name;
    // The path check catches levels listed by name and a second auto-found level with the same
    // name. The object search catches those from an assigned collection.
    if (listedPaths_.count(path) || (levelCollection && IndexInAllLevels(level) >= 0)) continue;
    listedPaths_.insert(path);
    allLevels.push_back({level->name, path, level});
  }
  Debug::Log("Auto-loaded {0} levels from Resources/Data/SO folder", found.size());
  // From here on additionalLevels holds the whole auto-found set, including levels skipped above.
  // Test mode indexes into it, so those indexes can differ from positions in allLevels.
  additionalLevels = std::move(levels);
}

// Resolves every slot, which can mean reading every level. A level that can't be read stays in the
// result as null, so positions still match the list indexes.
std::vector<LevelManager::LevelPtr> LevelManager::GetAllLevels() const {
  std::vector<LevelPtr> out;
  out.reserve(allLevels.size());
  for (const LevelSlot& s : allLevels) out.push_back(Resolve(s));
  return out;
}

// Rebuilds the slots from the collection already known; the collection file isn't read again.
void LevelManager::RefreshLevels() {
  LoadLevels();
  Debug::Log("Levels refreshed with {0} mode", LevelLoadModeName(levelLoadMode));
}

void LevelManager::ReloadLevels() {
  LoadLevels();
  Debug::Log("Levels reloaded");
}

void LevelManager::SetLevelLoadMode(LevelLoadMode newMode, bool reloadLevels) {
  if (newMode == levelLoadMode) return;
  levelLoadMode = newMode;
  Debug::Log("Level load mode changed to: {0}", LevelLoadModeName(newMode));
  // Listeners run before the list is rebuilt and still see the old one. With reloadLevels false
  // the old list stays until the next refresh.
  OnLevelLoadModeChanged.Invoke(newMode);
  if (reloadLevels) LoadLevels();
}

void LevelManager::SetAutoSortLevels(bool enabled) {
  if (enabled == autoSortLevels) return;
  autoSortLevels = enabled;
  Debug::Log("Auto sort levels {0}", enabled ? "enabled" : "disabled");
  // Turning sorting off leaves the present order; only a reload brings back the unsorted one. The
  // sort covers the whole list, collection levels included, and names without a number count as 0
  // and come first.
  if (enabled && levelLoadMode == LevelLoadMode::Auto) {
    std::stable_sort(allLevels.begin(), allLevels.end(), [](const LevelSlot& a, const LevelSlot& b) {
      return ExtractLevelNumber(a.name) < ExtractLevelNumber(b.name);
    });
    Debug::Log("Levels re-sorted");
  }
}

bool LevelManager::LoadLevel(int levelIndex) {
  // Every load ends up here. On a bad index or an unreadable level the method returns before
  // changing anything, so the current level stays loaded.
  if (levelIndex < 0 || levelIndex >= TotalLevelCount()) {
    Debug::LogError("Invalid level index: {0}. Total levels: {1}", levelIndex, TotalLevelCount());
    return false;
  }
  LevelPtr level = Resolve(allLevels[static_cast<size_t>(levelIndex)]);
  if (!level) {
    Debug::LogError("Level at index {0} is null", levelIndex);
    return false;
  }
  // Both fields are set before the events, so a handler that asks for the current level gets the
  // new one. OnLevelLoaded goes out before OnLevelIndexChanged.
  currentLevel = level;
  currentLevelIndex = levelIndex;
  Debug::Log("Loaded level {0}: {1} (Puzzle ID: {2})", levelIndex + 1, level->name, level->PuzzleId());
  OnLevelLoaded.Invoke(level);
  OnLevelIndexChanged.Invoke(levelIndex);
  return true;
}

bool LevelManager::LoadLevelByPuzzleId(const std::string& puzzleId) {
  if (puzzleId.empty()) {
    Debug::LogError("Puzzle ID is null or empty");
    return false;
  }
  // Puzzle IDs are inside the levels, so each slot is resolved in turn until one matches, which
  // may read many files. The first match wins.
  for (size_t i = 0; i < allLevels.size(); ++i)
    if (auto level = Resolve(allLevels[i]); level && level->PuzzleId() == puzzleId) return LoadLevel(static_cast<int>(i));
  Debug::LogError("Level with puzzle ID '{0}' not found", puzzleId);
  return false;
}

bool LevelManager::LoadNextLevel() {
  // After ClearCurrentLevel the index is -1, so next is 0 and this loads the first level.
  int next = currentLevelIndex + 1;
  if (HasLevel(next)) return LoadLevel(next);
  Debug::Log("No more levels available");
  return false;
}

bool LevelManager::LoadPreviousLevel() {
  // Gives -1 on the first level and -2 after a clear; both mean there is nothing before.
  int previous = currentLevelIndex - 1;
  if (previous >= 0) return LoadLevel(previous);
  Debug::Log("No previous level available");
  return false;
}

bool LevelManager::LoadFirstLevel() {
  if (allLevels.empty()) {
    Debug::LogError("No levels available");
    return false;
  }
  return LoadLevel(0);
}

bool LevelManager::LoadLastLevel() {
  if (allLevels.empty()) {
    Debug::LogError("No levels available");
    return false;
  }
  return LoadLevel(TotalLevelCount() - 1);
}

// Raises no event, so listeners aren't told that the level is gone.
void LevelManager::ClearCurrentLevel() {
  currentLevel.reset();
  currentLevelIndex = -1;
  Debug::Log("Current level cleared");
}

// Only reports the completion. The level stays current, and the listener decides what follows; the
// game manager moves to LevelCompleted.
void LevelManager::CompleteCurrentLevel() {
  if (!currentLevel) {
    Debug::LogWarning("No current level to complete");
    return;
  }
  Debug::Log("Level completed: {0}", currentLevel->name);
  OnLevelCompleted.Invoke(currentLevel);
}

void LevelManager::FailCurrentLevel() {
  if (!currentLevel) {
    Debug::LogWarning("No current level to fail");
    return;
  }
  Debug::Log("Level failed: {0}", currentLevel->name);
  OnLevelFailed.Invoke(currentLevel);
}

// Reads a level without making it current and without raising events. An index outside the list
// gives null.
LevelManager::LevelPtr LevelManager::GetLevel(int index) const {
  return HasLevel(index) ? Resolve(allLevels[static_cast<size_t>(index)]) : nullptr;
}

LevelManager::LevelPtr LevelManager::GetLevelByPuzzleId(const std::string& puzzleId) const {
  if (puzzleId.empty()) return nullptr;
  for (const LevelSlot& s : allLevels)
    if (auto level = Resolve(s); level && level->PuzzleId() == puzzleId) return level;
  return nullptr;
}

std::string LevelManager::GetCurrentLevelInfo() const {
  if (!currentLevel) return "No level loaded";
  // The index is shown counting from 1, so index 2 of 10 levels reads "Level 3/10".
  return fmt::format("Level {0}/{1}: {2} (ID: {3})", currentLevelIndex + 1, TotalLevelCount(), currentLevel->name,
                     currentLevel->PuzzleId());
}

std::string LevelManager::GetLevelLoadModeInfo() const {
  std::string info = fmt::format("Load Mode: {0}", LevelLoadModeName(levelLoadMode));
  if (levelLoadMode == LevelLoadMode::Auto) info += std::string(" (Auto-sort: ") + (autoSortLevels ? "ON" : "OFF") + ")";
  return info;
}

std::string LevelManager::GetDebugInfo() const {
  std::string s = "LevelManager Debug Info:\n";
  s += fmt::format("Load Mode: {0}\n", LevelLoadModeName(levelLoadMode));
  s += fmt::format("Auto Sort: {0}\n", TF(autoSortLevels));
  s += fmt::format("Total Levels: {0}\n", TotalLevelCount());
  // Shows 0 when no level is current, because the cleared index is -1.
  s += fmt::format("Current Level: {0}\n", currentLevelIndex + 1);
  s += fmt::format("Test Mode: {0}\n", TF(isTestMode));
  if (levelLoadMode == LevelLoadMode::Auto) {
    s += "Auto-loaded from: Resources/Data/SO\n";
  } else {
    s += fmt::format("Manual levels: {0}\n", additionalLevels.size());
  }
  return s;
}

void LevelManager::SetTestMode(bool enabled, int levelIndex, const std::string& puzzleId) {
  // Stored before any load, since both test loaders refuse to run unless isTestMode is set.
  // Disabling keeps the level that is loaded now.
  isTestMode = enabled;
  testLevelIndex = levelIndex;
  testLevelPuzzleId = puzzleId;
  Debug::Log("Test mode {0} - Index: {1}, Puzzle ID: {2}", enabled ? "enabled" : "disabled", levelIndex, puzzleId);
  if (!enabled) return;
  // Here the index into additionalLevels is tried before the puzzle ID. If it is out of range or
  // fails to load, LoadTestLevel starts over with the puzzle ID first.
  if (levelIndex >= 0 && levelIndex < static_cast<int>(additionalLevels.size()) &&
      LoadTestLevelFromAdditionalLevels(levelIndex)) {
    Debug::Log("Test mode enabled and test level loaded from Additional Levels at index {0}", levelIndex);
  } else {
    LoadTestLevel();
  }
}

void LevelManager::LoadTestLevel() {
  if (!isTestMode) {
    Debug::LogWarning("Test mode is not enabled");
    return;
  }
  // The choices run from most to least specific: puzzle ID, index in additionalLevels, the same
  // index in allLevels, then the first level. A failed load falls through to the next choice.
  if (!testLevelPuzzleId.empty() && LoadLevelByPuzzleId(testLevelPuzzleId)) {
    Debug::Log("Test level loaded by puzzle ID: {0}", testLevelPuzzleId);
    return;
  }
  if (testLevelIndex >= 0) {
    if (testLevelIndex < static_cast<int>(additionalLevels.size()) && additionalLevels[static_cast<size_t>(testLevelIndex)]) {
      const LevelPtr& level = additionalLevels[static_cast<size_t>(testLevelIndex)];
      // LoadLevel takes a position in allLevels, so the level has to be looked up there. With 10
      // collection levels in front, additional level 2 could sit at position 12.
      int at = IndexInAllLevels(level);
      if (at < 0) {
        Debug::LogWarning("Test level found in Additional Levels but not in allLevels: {0}", level->name);
      } else if (LoadLevel(at)) {
        Debug::Log("Test level loaded from Additional Levels at index {0}: {1}", testLevelIndex, level->name);
        return;
      }
    }
    if (HasLevel(testLevelIndex) && LoadLevel(testLevelIndex)) {
      Debug::Log("Test level loaded by index from allLevels: {0}", testLevelIndex);
      return;
    }
  }
  Debug::LogWarning("Could not load test level, loading first level instead");
  LoadFirstLevel();
}

// The strict form of LoadTestLevel: it loads exactly the level asked for or returns false, without
// falling back to another.
bool LevelManager::LoadTestLevelFromAdditionalLevels(int additionalLevelIndex) {
  if (!isTestMode) {
    Debug::LogWarning("Test mode is not enabled");
    return false;
  }
  if (additionalLevelIndex < 0 || additionalLevelIndex >= static_cast<int>(additionalLevels.size())) {
    Debug::LogError("Invalid additional level index: {0}. Total additional levels: {1}", additionalLevelIndex,
                    additionalLevels.size());
    return false;
  }
  const LevelPtr& level = additionalLevels[static_cast<size_t>(additionalLevelIndex)];
  if (!level) {
    Debug::LogError("Additional level at index {0} is null", additionalLevelIndex);
    return false;
  }
  int at = IndexInAllLevels(level);
  if (at < 0) {
    Debug::LogError("Test level {0} not found in allLevels", level->name);
    return false;
  }
  if (!LoadLevel(at)) return false;
  Debug::Log("Test level loaded from Additional Levels at index {0}: {1}", additionalLevelIndex, level->name);
  return true;
}

bool LevelManager::LoadNextTestLevel() {
  if (!isTestMode) {
    Debug::LogWarning("Test mode is not enabled");
    return false;
  }
  int next = testLevelIndex + 1;
  if (next >= 0 && next < static_cast<int>(additionalLevels.size())) {
    // The index moves before the load, and stays moved if the load fails, so the next call goes on
    // past an entry that can't be loaded. At the end of the list it doesn't move.
    testLevelIndex = next;
    return LoadTestLevelFromAdditionalLevels(next);
  }
  Debug::Log("No more test levels available in Additional Levels");
  return false;
}

bool LevelManager::LoadPreviousTestLevel() {
  if (!isTestMode) {
    Debug::LogWarning("Test mode is not enabled");
    return false;
  }
  int previous = testLevelIndex - 1;
  if (previous >= 0 && previous < static_cast<int>(additionalLevels.size())) {
    testLevelIndex = previous;
    return LoadTestLevelFromAdditionalLevels(previous);
  }
  Debug::Log("No previous test levels available in Additional Levels");
  return false;
}

int LevelManager::ExtractLevelNumber(const std::string& levelName) {
  // The name must begin with "Level", in that exact case; anything else sorts as 0.
  if (levelName.rfind("Level", 0) != 0) return 0;
  std::string rest = levelName.substr(5);
  auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  size_t b = 0, e = rest.size();
  while (b < e && isSpace(static_cast<unsigned char>(rest[b]))) ++b;
  while (e > b && isSpace(static_cast<unsigned char>(rest[e - 1]))) --e;
  std::string_view digits(rest.data() + b, e - b);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    // The sign is taken off by hand because from_chars doesn't accept a leading plus.
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return 0;
  int value = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole rest must be a number that fits an int. "Level 12" gives 12, while "Level12b" stops
  // at the b and gives 0, as does a number too large for int.
  if (ec != std::errc() || p != digits.data() + digits.size()) return 0;
  return negative ? -value : value;
}

std::vector<LevelManager::LevelPtr> LevelManager::SortLevelsByName(const std::vector<LevelPtr>& levels) {
  std::vector<LevelPtr> sorted = levels;
  // Compares numbers rather than text, so Level10, Level2, Level1 become 1, 2, 10, where text
  // order would put 10 before 2. Equal numbers keep their order, and null entries count as 0.
  std::stable_sort(sorted.begin(), sorted.end(), [](const LevelPtr& a, const LevelPtr& b) {
    return ExtractLevelNumber(a ? a->name : "") < ExtractLevelNumber(b ? b->name : "");
  });
  return sorted;
}

}  // namespace Korvane::Managers
