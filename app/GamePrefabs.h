#pragma once
// The tube and cube templates of the game scene, dressed with the painted art. The sizes are
// chosen so that two rows of six tubes (a nine-tube level after three added tubes) fit the
// portrait view side by side, between the top bar and the booster buttons.

#include "engine/Prefab.h"

namespace Korvane::App {

struct BoardLook {
  static constexpr float kCubeHeight = 0.66f;  // one cell, world units
  static constexpr float kCubeSize = 0.6f;     // the cube picture
  static constexpr float kTubeWidth = 0.78f;
  static constexpr float kBottomOffset = 0.14f;
  static constexpr float kTopOffset = 0.26f;
  static constexpr int kVolume = 4;
  static constexpr float TubeHeight() { return kCubeHeight * kVolume + kBottomOffset + kTopOffset; }
};

Engine::Prefab MakeCubePrefab();
Engine::Prefab MakeTubePrefab();

}  // namespace Korvane::App
