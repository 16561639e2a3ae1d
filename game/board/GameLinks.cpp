/*
 * Gives the board code one shared access point to configuration, sounds and haptics. The
 * configuration getters call the bound supplier on every request and return null when none is
 * bound, while sounds are skipped if there is no sound manager.
 */
#include "game/board/GameLinks.h"

#include "platform/haptics/Haptics.h"
#include "ui/SoundManager.h"

namespace Korvane::Block {

namespace {
GameLinks::Binding& Current() {
  static GameLinks::Binding binding;
  return binding;
}
}  // namespace

std::shared_ptr<const Data::CubeConfig> GameLinks::CubeConfig() {
  auto& b = Current();
  return b.cubeConfig ? b.cubeConfig() : nullptr;
}

std::shared_ptr<Data::GameConfig> GameLinks::GameConfig() {
  auto& b = Current();
  return b.gameConfig ? b.gameConfig() : nullptr;
}

void GameLinks::PlayFinishTubeSound() {
  if (auto sound = Managers::SoundManager::Instance) sound->PlaySFX(sound->finishTubeClip, 1);
}

void GameLinks::PlayMoveBallSound() {
  if (auto sound = Managers::SoundManager::Instance) sound->PlaySFX(sound->moveBallClip, 1);
}

void GameLinks::PlayMediumImpact() { Platform::Haptics::PlayImpact(Platform::Haptics::Impact::Medium); }

void GameLinks::Bind(Binding binding) { Current() = std::move(binding); }
void GameLinks::Unbind() { Current() = Binding{}; }

GameLinks::Scope::Scope(std::shared_ptr<const Data::CubeConfig> cube, std::shared_ptr<Data::GameConfig> game) {
  Bind({[cube] { return cube; }, [game] { return game; }});
}
// Clears the binding entirely instead of restoring an earlier one, so scopes should not be nested.
GameLinks::Scope::~Scope() { Unbind(); }

}  // namespace Korvane::Block
