#pragma once
// A level record: category, puzzle id, tubes in board order and a recorded solution.
// Shared read-only by the collection, the level manager and the board.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/StepData.h"
#include "game/data/TubeData.h"

namespace Engine {
struct ResourceFile;
}

namespace Korvane::Data {

using TubeList = std::vector<std::shared_ptr<TubeData>>;
using StepList = std::vector<std::shared_ptr<StepData>>;

class LevelData {
 public:
  // The asset's name (the level file's stem); not part of the file.
  std::string name;

  void Initialize(int levelType, std::string puzzleId, std::optional<TubeList> tubes, std::optional<StepList> steps);
  void SetLevelType(int levelType) { levelType_ = levelType; }
  void SetPuzzleId(std::string puzzleId) { puzzleId_ = std::move(puzzleId); }
  void SetTubes(std::optional<TubeList> tubes) { tubes_ = std::move(tubes); }
  void SetSteps(std::optional<StepList> steps) { steps_ = std::move(steps); }

  int LevelType() const { return levelType_; }
  const std::string& PuzzleId() const { return puzzleId_; }
  // Absent lists count as no tubes / no steps.
  const std::optional<TubeList>& Tubes() const { return tubes_; }
  const std::optional<StepList>& Steps() const { return steps_; }

  int GetTubeCount() const;
  int GetStepCount() const;
  // None for an index outside the list (or an absent list).
  std::shared_ptr<TubeData> GetTube(int index) const;
  std::shared_ptr<StepData> GetStep(int index) const;

  // A level file's text as a named record; none when it does not convert.
  static std::shared_ptr<LevelData> LoadFromText(const std::string& assetName, const std::string& text);
  // Resource store hook: a level file, named after its stem.
  static std::shared_ptr<LevelData> LoadFromResource(const Engine::ResourceFile& file);

 private:
  int levelType_ = 0;
  std::string puzzleId_;
  std::optional<TubeList> tubes_;
  std::optional<StepList> steps_;
};

}  // namespace Korvane::Data
