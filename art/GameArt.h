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

  // A button face painted for one size (canvas units), drawn as a single picture: faces that
  // pulse or bounce would show the seams of a sliced one while scaled. Made once per colour
  // and size.
  static Engine::SpritePtr ButtonFace(Engine::Color base, Engine::Vector2 size);

  // The cube of block value `id` (1..kCubeKinds, wrapping past the end); none for 0.
  Engine::SpritePtr Cube(int id) const;
  static Engine::Color CubeColor(int id);
  static const char* CubeSymbolName(int id);

  std::array<Engine::SpritePtr, kCubeKinds> cubes;
  Engine::SpritePtr hiddenCube;    // a hidden-mode cube: grey with a question mark
  Engine::SpritePtr questionMark;  // the mark alone, white
  Engine::SpritePtr tube;          // the glass body, open at the top
  Engine::SpritePtr tubeBack;      // the darker inside, drawn behind the cubes
  Engine::SpritePtr tubeGlow;      // a warm rim and halo around the glass: the selected tube
  static constexpr float kTubeGlowScaleX = 190.0f / 150, kTubeGlowScaleY = 560.0f / 520;  // against the glass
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
  Engine::SpritePtr iconBack;     // an arrow pointing left
  Engine::SpritePtr iconRestart;  // a closed loop with an arrowhead, turning the other way from undo
  Engine::SpritePtr iconPlus;     // a thick plus: more coins, next to the counter
  Engine::SpritePtr iconShop;     // a shopping bag
  Engine::SpritePtr white;        // a plain white square for flat fills
  Engine::SpritePtr pill;         // sliced: a white rounded strip, tinted by who uses it (toasts)
  Engine::SpritePtr tag;          // sliced: a dark rounded tag with a light rim (prices)
  Engine::SpritePtr badgeGrey;    // the count badge of a booster that cannot act now
  Engine::SpritePtr buttonDisabled;  // sliced: the face of any button that cannot act now
  Engine::SpritePtr ribbon;       // the win banner: a band with folded tails
  Engine::SpritePtr star, starEmpty;
  Engine::SpritePtr sparkle;   // a four-pointed glint, white, drawn additive
  Engine::SpritePtr confetti;  // a small rounded slip, white, tinted per piece
  Engine::SpritePtr shelf;     // sliced: the soft ledge the home screen's tubes stand on

  // The colours that the painted art is made of, for the screens that draw with plain colours.
  struct Palette {
    static constexpr Engine::Color navy{0.11f, 0.13f, 0.30f, 1};     // bars, pills, dark panels
    static constexpr Engine::Color ink{0.16f, 0.09f, 0.0f, 1};      // dark text on light faces
    static constexpr Engine::Color gold{1.0f, 0.79f, 0.24f, 1};     // coins and rewards
    static constexpr Engine::Color amber{1.0f, 0.76f, 0.20f, 1};    // warnings
    static constexpr Engine::Color blue{0.15f, 0.39f, 0.85f, 1};    // information
    static constexpr Engine::Color red{0.78f, 0.18f, 0.24f, 1};     // errors
    // Faces that carry white labels are deep enough for them to read (3:1 and more).
    static constexpr Engine::Color green{0.10f, 0.54f, 0.27f, 1};   // go, confirm
    static constexpr Engine::Color orange{0.82f, 0.41f, 0.06f, 1};  // boosters, the second choice
    static constexpr Engine::Color disabled{0.34f, 0.37f, 0.46f, 1};  // every control that cannot act now
    static constexpr Engine::Color pink{1.0f, 0.36f, 0.66f, 1};
    static constexpr Engine::Color cyan{0.13f, 0.76f, 0.84f, 1};
  };

 private:
  GameArt();
};

}  // namespace Korvane::App
