#pragma once
// An audio device without sound: it keeps every voice it was asked to play, so tests can see
// what played, how loud and whether it loops. One-shot voices end after their clip's length
// once Advance() has moved the clock past it.

#include <map>
#include <string>
#include <vector>

#include "engine/AudioDevice.h"

namespace Engine {

class NullAudioDevice : public AudioDevice {
 public:
  struct Voice {
    AudioClipPtr clip;
    float volume = 1;
    bool loop = false;
    bool playing = true;
    double startedAt = 0;
  };

  uint64_t Play(const AudioClipPtr& clip, float volume, bool loop) override {
    if (!clip) return 0;
    uint64_t id = next_++;
    voices[id] = Voice{clip, volume, loop, true, now_};
    order.push_back(id);
    return id;
  }
  void SetVolume(uint64_t voice, float volume) override {
    if (auto it = voices.find(voice); it != voices.end()) it->second.volume = volume;
  }
  void Stop(uint64_t voice) override {
    if (auto it = voices.find(voice); it != voices.end()) it->second.playing = false;
  }
  bool IsPlaying(uint64_t voice) const override {
    auto it = voices.find(voice);
    return it != voices.end() && it->second.playing;
  }
  void Advance(double seconds) {
    now_ += seconds;
    for (auto& [id, v] : voices)
      if (v.playing && !v.loop && now_ - v.startedAt >= v.clip->length()) v.playing = false;
  }
  // Voices that are playing now, in the order they started.
  std::vector<const Voice*> Playing() const {
    std::vector<const Voice*> out;
    for (uint64_t id : order)
      if (auto it = voices.find(id); it != voices.end() && it->second.playing) out.push_back(&it->second);
    return out;
  }

  std::map<uint64_t, Voice> voices;
  std::vector<uint64_t> order;

 private:
  uint64_t next_ = 1;
  double now_ = 0;
};

}  // namespace Engine
