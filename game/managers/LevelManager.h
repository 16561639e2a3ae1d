#pragma once
// Builds the ordered list of playable levels (a collection plus a hand-made list, or every
// level record of the resource folder "Data/SO"), keeps the current level and its index,
// moves between levels and tells the rest of the game through events. Level number n is
// index n - 1. Nothing here throws: refusals are false/none results with one log line.
//
// The collection of the resource store is read as a list of names; each level file is read when
// that level is asked for and let go when nobody holds it, so a thousand levels cost a list of
// names at start and one parsed level at a time in play.

#include <memory>
#include <unordered_set>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "game/data/LevelCollection.h"
#include "game/data/LevelData.h"

namespace Korvane::Managers {

enum class LevelLoadMode : int32_t { Manual = 0, Auto = 1 };
const char* LevelLoadModeName(LevelLoadMode mode);

class LevelManager : public Engine::Component {
 public:
  using LevelPtr = std::shared_ptr<const Data::LevelData>;

  // Scene settings.
  LevelLoadMode levelLoadMode = LevelLoadMode::Manual;
  bool autoSortLevels = true;
  std::shared_ptr<const Data::LevelCollection> levelCollection;
  std::vector<LevelPtr> additionalLevels;
  bool isTestMode = false;
  int testLevelIndex = 0;
  std::string testLevelPuzzleId;

  Engine::Event<LevelPtr> OnLevelLoaded;
  Engine::Event<LevelPtr> OnLevelCompleted;
  Engine::Event<LevelPtr> OnLevelFailed;
  Engine::Event<int> OnLevelIndexChanged;
  Engine::Event<LevelLoadMode> OnLevelLoadModeChanged;

  LevelPtr CurrentLevel() const { return currentLevel; }
  int CurrentLevelIndex() const { return currentLevelIndex; }
  bool IsTestMode() const { return isTestMode; }
  int TestLevelIndex() const { return testLevelIndex; }
  const std::string& TestLevelPuzzleId() const { return testLevelPuzzleId; }
  LevelLoadMode CurrentLoadMode() const { return levelLoadMode; }
  bool AutoSortLevels() const { return autoSortLevels; }
  int TotalLevelCount() const { return static_cast<int>(allLevels.size()); }
  bool IsInitialized() const { return isInitialized; }

  void Init();
  void InitializeLevelManager();
  void LoadLevels();
  void RefreshLevels();
  void ReloadLevels();
  void SetLevelLoadMode(LevelLoadMode newMode, bool reloadLevels);
  void SetAutoSortLevels(bool enabled);
  // Reads every level that is not read yet.
  std::vector<LevelPtr> GetAllLevels() const;

  bool LoadLevel(int levelIndex);
  bool LoadLevelByPuzzleId(const std::string& puzzleId);
  bool LoadNextLevel();
  bool LoadPreviousLevel();
  bool LoadFirstLevel();
  bool LoadLastLevel();
  void ClearCurrentLevel();

  void CompleteCurrentLevel();
  void FailCurrentLevel();

  LevelPtr GetLevel(int index) const;
  LevelPtr GetLevelByPuzzleId(const std::string& puzzleId) const;
  bool HasLevel(int index) const { return index >= 0 && index < TotalLevelCount(); }
  bool HasLevel(const std::string& puzzleId) const { return GetLevelByPuzzleId(puzzleId) != nullptr; }
  std::string GetCurrentLevelInfo() const;
  std::string GetLevelLoadModeInfo() const;
  std::string GetDebugInfo() const;

  void SetTestMode(bool enabled, int levelIndex, const std::string& puzzleId);
  void LoadTestLevel();
  bool LoadTestLevelFromAdditionalLevels(int additionalLevelIndex);
  bool LoadNextTestLevel();
  bool LoadPreviousTestLevel();

  // Level12 -> 12, "Level 7" -> 7, Level-3 -> -3; 0 for names not starting with "Level" or
  // not followed by a plain decimal number.
  static int ExtractLevelNumber(const std::string& levelName);
  // Stable: equal numbers keep their order, and unnumbered names (0) come first.
  static std::vector<LevelPtr> SortLevelsByName(const std::vector<LevelPtr>& levels);

 private:
  // One entry of the play list: a record given in memory, or a level file read when needed.
  struct LevelSlot {
    std::string name;  // the level's name, for ordering without reading it
    std::string path;  // resource path of a level read on demand; empty for a record in memory
    LevelPtr held;     // the record in memory
  };
  void LoadAutoLevels();
  void AppendUnique(const LevelPtr& level);
  void AppendPath(const std::string& name, const std::string& path);
  int IndexInAllLevels(const LevelPtr& level) const;
  LevelPtr Resolve(const LevelSlot& slot) const;

  LevelPtr currentLevel;
  int currentLevelIndex = -1;
  std::vector<LevelSlot> allLevels;
  // The resource collection, as level names, when no collection was set in the scene.
  std::vector<std::string> collectionNames_;
  std::string collectionName_;
  std::unordered_set<std::string> listedPaths_;
  bool isInitialized = false;
};

}  // namespace Korvane::Managers
