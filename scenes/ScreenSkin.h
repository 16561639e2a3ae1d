#pragma once
// Dresses the screens built from plain widgets with the painted art: button faces, icons,
// badges, coins and panels, and lays the game screen out in bands from top to bottom: the top
// bar, the board (with room above it for the flights), the toasts and the boosters.

#include "engine/Math.h"
#include "ui/ToastView.h"

namespace Engine {
class World;
}

namespace Korvane::App {

// The game screen's bands on the reference canvas (540 x 960), in canvas units: the top bar
// is measured from the top edge, the toast band and the boosters from the bottom edge. The
// board lives between the bar and the toast band.
struct GameBands {
  static constexpr float kTopBarBottom = 96;     // below the top bar's buttons and counter
  static constexpr float kToastBandTop = 230;    // the band a toast shows in ...
  static constexpr float kToastBandBottom = 136;  // ... clear of the boosters (and their badges) under it
  static constexpr float kToastCentre = (kToastBandTop + kToastBandBottom) / 2;
  static constexpr float kBoostersTop = 130;     // the count badges stand a little above the faces
  static constexpr float kToastMaxWidth = 440;    // the widest a toast's lines get
  // Over a pop-up panel a toast shows in the band under the coin counter, its middle this far
  // from the top edge: the panels' cards (resources/Layouts/) keep their tops below it.
  static constexpr float kPanelToastBelowTop = 130;
};

// The toast kinds in the game's palette, each legible on its own strip: warnings (asked for in
// yellow), information (blue) and errors (red).
const std::vector<Managers::ToastStyle>& ToastStyles();

void DressScreens(Engine::World& world);

}  // namespace Korvane::App
