#pragma once
// The pictures of the pop-up panels (shop, settings, deposit panel, card form) that the rest of
// the game has no use for: switch icons, marks, the field box, painted by code on first use and
// shared read-only, in the same style as GameArt.

#include <string>

#include "engine/render/Sprite.h"

namespace Korvane::App {

class PanelArt {
 public:
  static const PanelArt& Get();

  Engine::SpritePtr iconClose;                      // a white cross
  Engine::SpritePtr iconSoundOn, iconSoundOff;      // a speaker with waves, and crossed out
  Engine::SpritePtr iconVibrateOn, iconVibrateOff;  // a phone shaking, and crossed out
  Engine::SpritePtr iconMail;                       // an envelope
  Engine::SpritePtr iconCard;                       // a bank card
  Engine::SpritePtr markWrong;                      // a red disc with a white cross
  Engine::SpritePtr fieldBack;                      // sliced: a light box
  Engine::SpritePtr fieldRim;                       // sliced: the box's rim alone, white, tinted by state
  Engine::SpritePtr tipUp;                          // a speech bubble's tip, pointing up, panel white
  Engine::SpritePtr tile;                           // sliced: a soft light row behind a pack

 private:
  PanelArt();
};

// A sprite of GameArt or PanelArt by the name the layout files use ("panel", "buttonGreen",
// "iconClose", ...); none for an unknown name.
Engine::SpritePtr SpriteNamed(const std::string& name);

}  // namespace Korvane::App
