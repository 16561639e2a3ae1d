#pragma once
// Plays clips through the current audio device. Play() (re)starts the source's own clip;
// PlayOneShot() layers a clip over whatever already plays. Mute and volume apply to every voice
// of the source, including ones already playing, and a muted source still "plays" in silence.

#include <vector>

#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace Engine {

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1;

  bool mute() const { return mute_; }
  void SetMute(bool m);
  void SetVolume(float v);

  void Play();
  void PlayOneShot(const AudioClipPtr& c, float volumeScale = 1);
  void Stop();
  // The source's own clip is playing (one-shots do not count).
  bool isPlaying() const;
  // Voices started by this source that still play, one-shots included.
  int activeVoices() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct VoiceRef {
    uint64_t id;
    float scale;
  };
  float Effective(float scale) const { return mute_ ? 0.0f : volume * scale; }
  void Apply();
  void Prune();
  bool mute_ = false;
  uint64_t main_ = 0;
  std::vector<VoiceRef> voices_;
};

}  // namespace Engine
