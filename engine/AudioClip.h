#pragma once
// Sound samples: 16-bit PCM, interleaved when there is more than one channel. Our clips are
// synthesised by the game's own code; the backend converts them once on first play.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioClip {
 public:
  explicit AudioClip(std::string n, int rate = 44100, int ch = 1)
      : name(std::move(n)), sampleRate(rate), channels(ch), id(NextId()) {}
  const std::string name;
  const int sampleRate;
  const int channels;
  const uint64_t id;
  std::vector<int16_t> samples;

  float length() const {
    return channels > 0 && sampleRate > 0
               ? static_cast<float>(samples.size()) / static_cast<float>(channels * sampleRate)
               : 0.0f;
  }

 private:
  static uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
  }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace Engine
