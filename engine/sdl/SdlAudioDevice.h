#pragma once
// AudioDevice over SDL's own audio device: the game's clips are PCM it makes itself, so a small
// mixer here adds up to 32 voices in the device's callback. Clips are converted to the device's
// rate in stereo 16-bit once and kept while the clip lives. A clip whose samples are still being
// made is "playing" already: its voice starts once they are there.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/AudioDevice.h"

namespace Engine::Sdl {

class SdlAudioDevice : public AudioDevice {
 public:
  static constexpr int kVoices = 32;

  SdlAudioDevice() = default;
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  // Opens the audio device; false (with one warning line) when there is none, and the game runs
  // silent.
  bool Open();
  bool isOpen() const { return device_ != 0; }
  int rate() const { return rate_; }

  uint64_t Play(const AudioClipPtr& clip, float volume, bool loop) override;
  void SetVolume(uint64_t voice, float volume) override;
  void Stop(uint64_t voice) override;
  bool IsPlaying(uint64_t voice) const override;

  // Voices sounding now (not those waiting for their samples).
  int SoundingVoices() const;
  // Holds the device's callback (true) or lets it run again; a held device is silent and its
  // voices keep their places.
  void Hold(bool held);
  // Adds the sounding voices into `frames` stereo frames of `out` (what the callback does).
  void MixInto(int16_t* out, int frames);

 private:
  using Pcm = std::vector<int16_t>;  // stereo, at the device's rate
  struct Voice {
    uint64_t id = 0;  // 0: free
    std::shared_ptr<const Pcm> pcm;
    size_t at = 0;  // next frame
    float volume = 1;
    bool loop = false;
  };
  struct Waiting {
    uint64_t voice;
    AudioClipPtr clip;
    float volume;
    bool loop;
  };
  struct Converted {
    std::weak_ptr<const AudioClip> clip;
    std::shared_ptr<const Pcm> pcm;
  };
  static void Callback(void* self, Uint8* stream, int len);
  std::shared_ptr<const Pcm> PcmFor(const AudioClipPtr& clip);
  bool Start(uint64_t voice, const AudioClipPtr& clip, float volume, bool loop);
  // Voices whose clips have become ready start (checked whenever a voice is asked about).
  void StartReady() const;

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  // The callback runs on SDL's audio thread; the voices are shared with it under this lock.
  mutable std::mutex mutex_;
  std::array<Voice, kVoices> voices_{};
  std::vector<int32_t> sum_;  // the callback's scratch
  mutable std::vector<Waiting> waiting_;
  std::map<uint64_t, Converted> converted_;
  uint64_t next_ = 1;
};

}  // namespace Engine::Sdl
