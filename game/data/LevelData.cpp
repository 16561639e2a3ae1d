/*
 * Stores one level's data and gives bounds-checked access to its tubes and steps, leaving the
 * parsing of level text to LevelDataConverter.
 */
#include "game/data/LevelData.h"

#include "engine/Resources.h"
#include "game/data/LevelDataConverter.h"

namespace Korvane::Data {

void LevelData::Initialize(int levelType, std::string puzzleId, std::optional<TubeList> tubes,
                           std::optional<StepList> steps) {
  levelType_ = levelType;
  puzzleId_ = std::move(puzzleId);
  tubes_ = std::move(tubes);
  steps_ = std::move(steps);
}

int LevelData::GetTubeCount() const { return tubes_ ? static_cast<int>(tubes_->size()) : 0; }
int LevelData::GetStepCount() const { return steps_ ? static_cast<int>(steps_->size()) : 0; }

std::shared_ptr<TubeData> LevelData::GetTube(int index) const {
  // An absent list has count 0, so this check rejects every index before the optional is
  // dereferenced. The pointer returned is the record's own entry, not a copy, so changes made
  // through it show up for every holder.
  if (index < 0 || index >= GetTubeCount()) return nullptr;
  return (*tubes_)[static_cast<size_t>(index)];
}

std::shared_ptr<StepData> LevelData::GetStep(int index) const {
  if (index < 0 || index >= GetStepCount()) return nullptr;
  return (*steps_)[static_cast<size_t>(index)];
}

std::shared_ptr<LevelData> LevelData::LoadFromText(const std::string& assetName, const std::string& text) {
  auto level = LevelDataConverter::ConvertFromJson(text);
  // The converter leaves `name` unset, and returns null on failure, hence the test.
  if (level) level->name = assetName;
  return level;
}

std::shared_ptr<LevelData> LevelData::LoadFromResource(const Engine::ResourceFile& file) {
  return LoadFromText(file.name, file.text);
}

}  // namespace Korvane::Data
