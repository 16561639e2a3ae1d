#pragma once
// Dresses the screens built from plain widgets with the painted art: button faces, icons,
// badges, coins and panels, and places the top bar so the level pill and the counter share it.

namespace Engine {
class World;
}

namespace Korvane::App {

void DressScreens(Engine::World& world);

}  // namespace Korvane::App

namespace Korvane::Utils {
class UIPanel;
}
namespace Korvane::Managers {
class UIManager;
}

namespace Korvane::App {

// A stand-in for a screen that is not built yet (settings, shop): a titled panel with a line of
// text and a close button back to the game or the home screen. Starts hidden.
Utils::UIPanel& BuildPlaceholderPanel(Engine::World& world, const char* name, const char* title,
                                      const char* line, Managers::UIManager& ui);

}  // namespace Korvane::App
