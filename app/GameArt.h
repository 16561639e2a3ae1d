#pragma once
// Every sprite of the game, painted by code when first asked for and then shared read-only.
// Cube kinds have a colour and a symbol each, so kinds stay apart without telling colours apart.

#include <array>
#include <string>

#include "engine/Math.h"
#include "engine/render/Sprite.h"

namespace Korvane::App {

class GameArt {
 public:
  static constexpr int kCubeKinds = 14;

  static const GameArt& Get();

  // The cube of block value `id` (1..kCubeKinds, wrapping past the end); none for 0.
  Engine::SpritePtr Cube(int id) const;
  static Engine::Color CubeColor(int id);
  static const char* CubeSymbolName(int id);

  std::array<Engine::SpritePtr, kCubeKinds> cubes;
  Engine::SpritePtr hiddenCube;    // a hidden-mode cube: grey with a question mark
  Engine::SpritePtr questionMark;  // the mark alone, white
  Engine::SpritePtr tube;          // the glass body, open at the top
  Engine::SpritePtr tubeBack;      // the darker inside, drawn behind the cubes
  Engine::SpritePtr cap;
  Engine::SpritePtr glow;          // soft white disc, drawn additive
  Engine::SpritePtr outline;       // a cube-sized rounded ring
  Engine::SpritePtr shadow;
  Engine::SpritePtr check;
  Engine::SpritePtr coin;
  Engine::SpritePtr hand;
  Engine::SpritePtr buttonGreen, buttonBlue, buttonOrange, buttonRed, buttonGrey;  // sliced
  Engine::SpritePtr badge;
  Engine::SpritePtr panel;       // sliced
  Engine::SpritePtr barBack;     // sliced
  Engine::SpritePtr barFill;
  Engine::SpritePtr background;
  Engine::SpritePtr iconUndo, iconAddTube, iconPlay, iconSettings, iconSpinner;
  Engine::SpritePtr white;  // a plain white square for flat fills

 private:
  GameArt();
};

}  // namespace Korvane::App
