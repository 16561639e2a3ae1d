/*
 * Keeps one sound object alive across scenes and routes effects and music through two audio
 * sources that it creates in Start. The switches live in the prefs and are read from there each
 * time; the sources only carry a matching mute flag. A toggle writes the pref first and applies it
 * afterwards, so a caller that asks right after a toggle gets the new value.
 */
#include "ui/SoundManager.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "platform/haptics/Haptics.h"

namespace Korvane::Managers {

namespace {
constexpr const char* kSound = "Sound";
constexpr const char* kMusic = "Music";
constexpr const char* kShock = "Shock";
}  // namespace

void SoundManager::Awake() {
  if (Instance) {
    // The first instance stays; a later one takes its whole game object with it, not just this
    // component.
    Engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  transform().root()->gameObject().dontDestroyOnLoad = true;
}

void SoundManager::Start() {
  if (Instance.get() != this) return;  // a duplicate on its way out
  auto& sfx = gameObject().AddComponent<Engine::AudioSource>();
  sfx.loop = false;
  sfxSource = sfx;
  auto& music = gameObject().AddComponent<Engine::AudioSource>();
  music.loop = true;
  musicSource = music;
  music.clip = backgroundMusic;
  music.SetVolume(0.5f);
  // Music starts even when it is switched off, since the switch only mutes the source. Turning it
  // on later therefore needs no new Play.
  music.Play();
  SetMusic(Engine::Prefs::GetInt(kMusic, 1) == 1);
  SetSound(Engine::Prefs::GetInt(kSound, 1) == 1);
  if (Engine::Prefs::GetInt(kShock, 1) != 1) Platform::Haptics::Vibrate();
}

void SoundManager::OnDestroy() {
  // A duplicate being destroyed must not clear the reference to the instance that stays.
  if (Instance.get() == this) {
    Instance.reset();
    Engine::Debug::Log("SoundManager: Singleton instance cleaned up");
  }
}

void SoundManager::ForceCleanup() {
  if (Instance) {
    Engine::Debug::Log("SoundManager: Force cleanup called");
    Instance.reset();
  }
}

void SoundManager::PlaySFX(const Engine::AudioClipPtr& clip, float volume) {
  if (!clip) return;
  if (auto* s = sfxSource.get()) s->PlayOneShot(clip, volume);
}

bool SoundManager::IsSoundOn() const { return Engine::Prefs::GetInt(kSound, 1) == 1; }
bool SoundManager::IsMusicOn() const { return Engine::Prefs::GetInt(kMusic, 1) == 1; }
bool SoundManager::IsShockOn() const { return Engine::Prefs::GetInt(kShock, 1) == 1; }

// Changes the mute flag only and stores nothing; ToggleSound is the one that also writes the pref.
// Before Start has made the source this does nothing.
void SoundManager::SetSound(bool isOn) {
  if (auto* s = sfxSource.get()) s->SetMute(!isOn);
}

void SoundManager::SetMusic(bool isOn) {
  if (auto* s = musicSource.get()) s->SetMute(!isOn);
}

void SoundManager::SetShock(bool isOn) {
  if (!isOn) Platform::Haptics::Vibrate();
}

void SoundManager::ToggleSound() {
  bool on = !IsSoundOn();
  Engine::Prefs::SetInt(kSound, on ? 1 : 0);
  Engine::Prefs::SaveInBackground();
  SetSound(on);
}

void SoundManager::ToggleMusic() {
  bool on = !IsMusicOn();
  Engine::Prefs::SetInt(kMusic, on ? 1 : 0);
  Engine::Prefs::SaveInBackground();
  SetMusic(on);
}

void SoundManager::ToggleShock() {
  bool wasOn = IsShockOn();
  Engine::Prefs::SetInt(kShock, wasOn ? 0 : 1);
  Engine::Prefs::SaveInBackground();
  if (wasOn) Platform::Haptics::Vibrate();
}

}  // namespace Korvane::Managers
