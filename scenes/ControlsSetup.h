#pragma once
// The keyboard and pad pieces of the game scene: the focus ring on a canvas over every other,
// the board's focus, and the screens' keys and pad buttons.

#include "ui/ScreenBuilders.h"

namespace Engine {
class World;
}

namespace Korvane::Managers {
class BoardManager;
}

namespace Korvane::App {

void BuildControls(Engine::World& world, const Managers::ScreenBuilders::Screens& screens,
                   Managers::BoardManager& board);

}  // namespace Korvane::App
