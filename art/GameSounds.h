#pragma once
// Every sound of the game, synthesised on background threads from the first time they are asked
// for, or once the game's first frame is up while it holds them (each clip plays as soon as its
// samples are there): the cube landing, a tube finished, the button click, the win fanfare,
// coins and a calm background loop.

#include "engine/AudioClip.h"

namespace Korvane::App {

class GameSounds {
 public:
  static const GameSounds& Get();

  Engine::AudioClipPtr moveBall;
  Engine::AudioClipPtr finishTube;
  Engine::AudioClipPtr button;
  Engine::AudioClipPtr winGame;
  Engine::AudioClipPtr getCoin;
  Engine::AudioClipPtr backgroundMusic;  // loops without a seam

 private:
  GameSounds();
};

}  // namespace Korvane::App
