#pragma once
// How the screens reach the game flow: the game manager's instance, else the first one in the
// screen's world (a screen may wake before the game manager does). None when there is none.

#include "engine/World.h"
#include "game/managers/GameManager.h"
#include "ui/SoundManager.h"

namespace Korvane::Managers {

inline GameManager* FindGameManager(const Engine::Component& from) {
  if (auto* gm = GameManager::InstanceIfAny()) return gm;
  return from.world().FindObjectOfType<GameManager>();
}

// The button click, when there is a sound manager.
inline void PlayClickSound() {
  if (auto* s = SoundManager::Instance.get()) s->PlaySFX(s->btnClip, 1);
}

}  // namespace Korvane::Managers
