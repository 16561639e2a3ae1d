#pragma once
// The shared things tubes and cubes reach through the game manager: the cube and game
// configuration. Until a game manager binds them (and in tests that bind their own) they read
// as none, and every caller falls back to its stated default values.

#include <functional>
#include <memory>

#include "game/data/CubeConfig.h"
#include "game/data/GameConfig.h"

namespace Korvane::Block {

class GameLinks {
 public:
  struct Binding {
    std::function<std::shared_ptr<const Data::CubeConfig>()> cubeConfig;
    std::function<std::shared_ptr<Data::GameConfig>()> gameConfig;
  };

  static std::shared_ptr<const Data::CubeConfig> CubeConfig();
  static std::shared_ptr<Data::GameConfig> GameConfig();

  // The sound manager's effects and the haptics preset; skipped when either is missing.
  static void PlayFinishTubeSound();
  static void PlayMoveBallSound();
  static void PlayMediumImpact();

  static void Bind(Binding binding);
  static void Unbind();

  // Binds fixed configurations for as long as it lives (tests, tools).
  class Scope {
   public:
    Scope(std::shared_ptr<const Data::CubeConfig> cube, std::shared_ptr<Data::GameConfig> game);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
};

}  // namespace Korvane::Block
