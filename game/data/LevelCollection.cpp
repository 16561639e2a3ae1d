/*
 * Keeps the level list and builds it from a JSON array of names. Loading runs in two stages:
 * ParseLevelNames checks the whole text first, then LoadFromText resolves each name and passes the
 * record to AddLevel, so the duplicate rule applies to loaded lists too.
 */
#include "game/data/LevelCollection.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/Resources.h"

namespace Korvane::Data {

void LevelCollection::AddLevel(std::shared_ptr<const LevelData> level) {
  if (!level) return;
  // Compares pointers, not contents: two separate records with the same puzzle id can both be
  // listed.
  if (std::find(levels.begin(), levels.end(), level) != levels.end()) return;
  levels.push_back(std::move(level));
}

void LevelCollection::RemoveLevel(const std::shared_ptr<const LevelData>& level) {
  if (!level) return;
  auto it = std::find(levels.begin(), levels.end(), level);
  if (it != levels.end()) levels.erase(it);
}

void LevelCollection::RemoveLevelAt(int index) {
  if (index < 0 || index >= LevelCount()) return;
  levels.erase(levels.begin() + index);
}

std::shared_ptr<const LevelData> LevelCollection::GetLevel(int index) const {
  if (index < 0 || index >= LevelCount()) return nullptr;
  return levels[static_cast<size_t>(index)];
}

std::shared_ptr<const LevelData> LevelCollection::GetLevelByPuzzleId(const std::string& puzzleId) const {
  // Levels() hands out the list for direct editing, so null entries are possible and are skipped
  // here.
  for (const auto& level : levels)
    if (level && level->PuzzleId() == puzzleId) return level;
  return nullptr;
}

void LevelCollection::SortLevelsByType() {
  // A stable sort keeps play order within a type: types 2, 0, 1, 0 become 0, 0, 1, 2 with the two
  // zeros in their former order. A null entry sorts as type 0.
  std::stable_sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) {
    int ta = a ? a->LevelType() : 0;
    int tb = b ? b->LevelType() : 0;
    return ta < tb;
  });
}

std::optional<std::vector<std::string>> LevelCollection::ParseLevelNames(const std::string& text) {
  // With exceptions turned off, malformed text yields a discarded value instead of a throw.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) {
    Engine::Debug::LogError("LevelCollection: expected a JSON list of level names");
    return std::nullopt;
  }
  std::vector<std::string> names;
  names.reserve(doc.size());
  for (const auto& entry : doc) {
    // One entry that is not a string rejects the whole list, whereas an unknown name later costs
    // only that level.
    if (!entry.is_string()) {
      Engine::Debug::LogError("LevelCollection: expected a JSON list of level names");
      return std::nullopt;
    }
    names.push_back(entry.get<std::string>());
  }
  return names;
}

std::shared_ptr<LevelCollection> LevelCollection::LoadFromText(const std::string& assetName, const std::string& text,
                                                               const LevelResolver& resolve) {
  auto names = ParseLevelNames(text);
  if (!names) return nullptr;
  auto collection = std::make_shared<LevelCollection>();
  collection->name = assetName;
  for (const auto& levelName : *names) {
    auto level = resolve ? resolve(levelName) : nullptr;
    if (!level) {
      Engine::Debug::LogWarning("LevelCollection {0}: level '{1}' not found", assetName, levelName);
      // Later levels move up: if B is unknown in A, B, C, then C gets index 1.
      continue;
    }
    collection->AddLevel(std::move(level));
  }
  return collection;
}

std::shared_ptr<LevelCollection> LevelCollection::LoadFromResource(const Engine::ResourceFile& file) {
  return LoadFromText(file.name, file.text, [](const std::string& levelName) {
    return Engine::Resources::Load<LevelData>(std::string(kLevelFolder) + "/" + levelName);
  });
}

}  // namespace Korvane::Data
