#pragma once
// The sizes the board is painted at: one cube cell, the cube picture in it, a tube and its
// rims. The tube and cube templates are built to them and the completion sparkle runs a tube's
// height. They are chosen so that two rows of six tubes (a nine-tube level after three added
// tubes) fit the portrait view side by side, between the top bar and the booster buttons.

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

}  // namespace Korvane::App
