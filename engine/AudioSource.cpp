/*
 * Tracks the voices a source has started on the current device and keeps their loudness in step
 * with its mute and volume. Play and PlayOneShot record voice ids, Apply pushes changes to them,
 * and Prune, run each Update, forgets those that ended. The device pointer is shared by all
 * sources and not owned.
 */
#include "engine/AudioSource.h"

#include <algorithm>

#include "engine/AudioDevice.h"

namespace Engine {

namespace {
AudioDevice* g_device = nullptr;
}

AudioDevice* AudioDevice::Current() { return g_device; }
void AudioDevice::SetCurrent(AudioDevice* d) { g_device = d; }

void AudioSource::SetMute(bool m) {
  mute_ = m;
  Apply();
}

void AudioSource::SetVolume(float v) {
  volume = std::clamp(v, 0.0f, 1.0f);
  Apply();
}

void AudioSource::Apply() {
  AudioDevice* d = AudioDevice::Current();
  if (!d) return;
  // Each voice keeps its own scale, so loudness is recomputed from scratch: volume 0.5 and scale
  // 0.8 give 0.4, and unmuting brings back exactly that.
  for (auto& v : voices_) d->SetVolume(v.id, Effective(v.scale));
}

void AudioSource::Prune() {
  AudioDevice* d = AudioDevice::Current();
  // With no device, every voice counts as ended.
  std::erase_if(voices_, [&](const VoiceRef& v) { return !d || !d->IsPlaying(v.id); });
  if (main_ && (!d || !d->IsPlaying(main_))) main_ = 0;
}

void AudioSource::Play() {
  AudioDevice* d = AudioDevice::Current();
  if (!d || !clip) return;
  if (main_) d->Stop(main_);
  Prune();
  main_ = d->Play(clip, Effective(1), loop);
  if (main_) voices_.push_back({main_, 1});
}

void AudioSource::PlayOneShot(const AudioClipPtr& c, float volumeScale) {
  AudioDevice* d = AudioDevice::Current();
  if (!d || !c) return;
  Prune();
  if (uint64_t id = d->Play(c, Effective(volumeScale), false)) voices_.push_back({id, volumeScale});
}

void AudioSource::Stop() {
  AudioDevice* d = AudioDevice::Current();
  if (d && main_) d->Stop(main_);
  // Forgets only the source's own clip; one-shots play on.
  main_ = 0;
  Prune();
}

bool AudioSource::isPlaying() const {
  AudioDevice* d = AudioDevice::Current();
  return d && main_ && d->IsPlaying(main_);
}

int AudioSource::activeVoices() const {
  AudioDevice* d = AudioDevice::Current();
  if (!d) return 0;
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [&](const VoiceRef& v) { return d->IsPlaying(v.id); }));
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::Update() { Prune(); }

void AudioSource::OnDestroy() {
  if (AudioDevice* d = AudioDevice::Current())
    for (auto& v : voices_) d->Stop(v.id);
  voices_.clear();
  main_ = 0;
}

}  // namespace Engine
