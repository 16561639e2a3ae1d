#pragma once
// An ordered list of level records, in play order. Holds shared, read-only references to them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/LevelData.h"

namespace Engine {
struct ResourceFile;
}

namespace Korvane::Data {

class LevelCollection {
 public:
  std::string name;

  std::vector<std::shared_ptr<const LevelData>>& Levels() { return levels; }
  const std::vector<std::shared_ptr<const LevelData>>& Levels() const { return levels; }
  int LevelCount() const { return static_cast<int>(levels.size()); }

  // Appends unless none or the same record is already listed.
  void AddLevel(std::shared_ptr<const LevelData> level);
  void RemoveLevel(const std::shared_ptr<const LevelData>& level);
  void RemoveLevelAt(int index);
  std::shared_ptr<const LevelData> GetLevel(int index) const;
  // Exact, case-sensitive match; the first in list order.
  std::shared_ptr<const LevelData> GetLevelByPuzzleId(const std::string& puzzleId) const;
  void ClearLevels() { levels.clear(); }
  void SortLevelsByType();

  // A collection file is a JSON list of level names; `resolve` turns a name into its record
  // (none for a name it does not know, which is then left out with a warning).
  // None (with an error line) for text that is not a list of names.
  using LevelResolver = std::function<std::shared_ptr<const LevelData>(const std::string& levelName)>;
  static std::shared_ptr<LevelCollection> LoadFromText(const std::string& assetName, const std::string& text,
                                                       const LevelResolver& resolve);
  // The names listed in a collection file, in order; none (with an error line) when malformed.
  static std::optional<std::vector<std::string>> ParseLevelNames(const std::string& text);

  // Resource store hook: names are looked up as level records in "Data/SO".
  static std::shared_ptr<LevelCollection> LoadFromResource(const Engine::ResourceFile& file);
  static constexpr const char* kLevelFolder = "Data/SO";

  std::vector<std::shared_ptr<const LevelData>> levels;
};

}  // namespace Korvane::Data
