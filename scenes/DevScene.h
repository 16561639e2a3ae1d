#pragma once
// The developer scene: the free cube floor, the trail and lighting effects, and the developer
// tools (screenshot key, tutorial and toast keys, self-checks, a level manager panel) around a
// game manager with the shipped levels. Never part of the shipped game's scenes.

namespace Engine {
class World;
}

namespace Korvane::App {

void BuildDevScene(Engine::World& world);

}  // namespace Korvane::App
