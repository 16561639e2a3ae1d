#pragma once
// The shape of a level file as the JSON reader sees it; lives only between the reader or
// writer and LevelDataConverter. An absent list and a null entry are kept apart from empty ones.

#include <optional>
#include <string>
#include <vector>

#include "game/data/TubeData.h"

namespace Korvane::Data {

struct LevelJsonData {
  int level_type = 0;
  std::string puzzle_id;
  std::optional<std::vector<IntArray>> tubes;  // a null entry is a null IntArray
  std::optional<std::vector<IntArray>> steps;
};

}  // namespace Korvane::Data
