#pragma once
// Dresses the screens built from plain widgets with the painted art: button faces, icons,
// badges, coins and panels, and places the top bar so the level pill and the counter share it.

namespace Engine {
class World;
}

namespace Korvane::App {

void DressScreens(Engine::World& world);

}  // namespace Korvane::App
