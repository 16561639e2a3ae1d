#pragma once
// The game's one sound object: short effects on request, the looping background music, and the
// "Sound", "Music" and "Shock" (vibration) switches kept in the prefs (1 = on, on when absent).
// Callers reach it through SoundManager::Instance and test it first.

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Object.h"

namespace Korvane::Managers {

class SoundManager : public Engine::Component {
 public:
  inline static Engine::Ref<SoundManager> Instance;

  Engine::AudioClipPtr moveBallClip;
  Engine::AudioClipPtr finishTubeClip;
  Engine::AudioClipPtr btnClip;
  Engine::AudioClipPtr winGameClip;
  Engine::AudioClipPtr getCoinClip;
  Engine::AudioClipPtr backgroundMusic;
  Engine::Ref<Engine::AudioSource> sfxSource;
  Engine::Ref<Engine::AudioSource> musicSource;

  void PlaySFX(const Engine::AudioClipPtr& clip, float volume = 1);
  bool IsSoundOn() const;
  bool IsMusicOn() const;
  bool IsShockOn() const;
  void SetSound(bool isOn);
  void SetMusic(bool isOn);
  void SetShock(bool isOn);
  void ToggleSound();
  void ToggleMusic();
  void ToggleShock();
  static void ForceCleanup();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace Korvane::Managers
