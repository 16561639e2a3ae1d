#pragma once
// Whether a level's board still fits the portrait view once the add-tube booster has been used
// to the full. The board is built in a headless world with the game scene's own camera, rows
// and tube template, so the check follows the board's layout rule wherever it goes.

#include <memory>
#include <string>

#include "game/data/LevelData.h"

namespace Korvane::Tools {

// Every tube keeps at least this much of the view (world units) between itself and the edges.
inline constexpr float kViewMargin = 0.2f;

struct LayoutFit {
  bool fits = false;
  std::string problem;  // which tube leaves the view or touches another, when it does not fit
};

LayoutFit CheckFitWithAddedTubes(const std::shared_ptr<const Data::LevelData>& level);

}  // namespace Korvane::Tools
