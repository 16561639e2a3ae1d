#pragma once
// The tube and cube templates of the game scene, dressed with the painted art at the board's
// sizes (BoardLook).

#include "art/BoardLook.h"
#include "engine/Prefab.h"

namespace Korvane::App {

Engine::Prefab MakeCubePrefab();
Engine::Prefab MakeTubePrefab();

}  // namespace Korvane::App
