#pragma once
// AudioDevice over SDL2_mixer: each voice is a mixer channel; clips become mixer chunks (converted
// to the device's stereo 16-bit format once and kept while the clip lives). A clip whose samples
// are still being made is "playing" already: its voice starts on the mixer once they are there.

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/AudioDevice.h"

namespace Engine::Sdl {

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice() = default;
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  // Opens the audio device; false (with a warning) when there is none, and the game runs silent.
  bool Open();
  bool isOpen() const { return open_; }

  uint64_t Play(const AudioClipPtr& clip, float volume, bool loop) override;
  void SetVolume(uint64_t voice, float volume) override;
  void Stop(uint64_t voice) override;
  bool IsPlaying(uint64_t voice) const override;

 private:
  struct Chunk {
    std::weak_ptr<const AudioClip> clip;
    std::vector<Uint8> pcm;
    Mix_Chunk* chunk = nullptr;
  };
  Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
  int ChannelOf(uint64_t voice) const;
  bool Start(uint64_t voice, const AudioClipPtr& clip, float volume, bool loop);
  // Voices whose clips have become ready go on the mixer (checked whenever a voice is asked about).
  void StartReady() const;
  struct Waiting {
    uint64_t voice;
    AudioClipPtr clip;
    float volume;
    bool loop;
  };
  mutable std::vector<Waiting> waiting_;
  bool open_ = false;
  int rate_ = 44100;
  std::map<uint64_t, Chunk> chunks_;
  std::vector<uint64_t> channelVoice_;  // voice id now on each channel
  uint64_t next_ = 1;
};

}  // namespace Engine::Sdl
