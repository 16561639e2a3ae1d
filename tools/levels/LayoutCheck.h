#pragma once
// Whether a level's board still shows well in the portrait view once the add-tube booster has
// been used to the full. The board is built in the game scene itself, headless, so it is laid
// out and the camera framed for its rows (and widened when an added tube fills a row) by the
// game's own code: the check follows the game's layout wherever it goes. A board fits when,
// after three added tubes, every tube keeps a margin to the edges of the view, no two tubes
// touch, and the view is no wider than the one the game frames its largest board in (a wider
// one draws every cube smaller).

#include <memory>
#include <string>

#include "game/data/LevelData.h"

namespace Korvane::Tools {

// Every tube keeps at least this much of the view (world units) between itself and the edges.
inline constexpr float kViewMargin = 0.2f;

struct LayoutFit {
  bool fits = false;
  std::string problem;  // which tube leaves the view or touches another, or how wide the view grew
};

// Only the number of tubes matters: rows and spacing follow from it alone.
LayoutFit CheckFitWithAddedTubes(const std::shared_ptr<const Data::LevelData>& level);

// The same for a board of `tubes` tubes.
bool FitsWithAddedTubes(int tubes);

}  // namespace Korvane::Tools
