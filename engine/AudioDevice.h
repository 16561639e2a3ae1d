#pragma once
// What an audio backend does for AudioSource: play a clip on a voice (overlapping others), change
// a voice's volume, stop it, and tell whether it still plays. One device is current at a time.

#include <cstdint>

#include "engine/AudioClip.h"

namespace Engine {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // A voice id (> 0), or 0 when the clip could not be played.
  virtual uint64_t Play(const AudioClipPtr& clip, float volume, bool loop) = 0;
  virtual void SetVolume(uint64_t voice, float volume) = 0;
  virtual void Stop(uint64_t voice) = 0;
  virtual bool IsPlaying(uint64_t voice) const = 0;

  static AudioDevice* Current();
  static void SetCurrent(AudioDevice* d);
};

}  // namespace Engine
