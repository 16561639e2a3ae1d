#pragma once
// Reads level files into level records and writes records back as level files. Nothing here
// throws: failures give none plus an error line, usable-but-odd files give warnings.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/LevelData.h"
#include "game/data/LevelJsonData.h"

namespace Korvane::Data {

class LevelDataConverter {
 public:
  static std::shared_ptr<LevelData> ConvertFromJson(const std::string& jsonString);
  static std::shared_ptr<LevelData> ConvertFromJsonData(const LevelJsonData* jsonData);
  static std::optional<std::string> ConvertToJson(const LevelData* levelData);
  static std::optional<std::string> ConvertToJson(const std::shared_ptr<LevelData>& levelData) {
    return ConvertToJson(levelData.get());
  }
  // For tools: both lists must be given, and so must every inner step array (none otherwise).
  static std::shared_ptr<LevelData> CreateLevelData(int levelType, const std::string& puzzleId,
                                                    const std::vector<IntArray>* tubesData,
                                                    const std::vector<IntArray>* stepsData);

  // The reader on its own: the file's shape, `isNull` for a text that is JSON null.
  // False with `error` set when the text is not a level file.
  static bool ReadJson(const std::string& jsonString, LevelJsonData& out, bool& isNull, std::string& error);

  // Deeper documents than this are refused before parsing.
  static constexpr int kMaxNesting = 64;
};

}  // namespace Korvane::Data
