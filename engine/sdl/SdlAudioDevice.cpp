/*
 * Plays clips through SDL_mixer and names each sound by a voice number, with 0 for a sound that
 * could not be played. A clip that is not ready waits in waiting_ until a later Play, SetVolume or
 * IsPlaying call finds it ready and starts it. ChunkFor converts a clip to the device's format
 * once and caches it by clip id, while channelVoice_ links mixer channels to voices.
 */
#include "engine/sdl/SdlAudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Debug.h"

namespace Engine::Sdl {

namespace {
constexpr int kChannels = 32;
// Maps 0..1 to the mixer's 0..128, so 0.5 gives 64; values outside are clamped.
int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

SdlAudioDevice::~SdlAudioDevice() {
  if (open_) {
    // Playback stops before the chunks and their samples go, since the mixer reads straight from
    // them.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
  }
  for (auto& [id, c] : chunks_)
    if (c.chunk) Mix_FreeChunk(c.chunk);
}

bool SdlAudioDevice::Open() {
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Debug::LogWarning("Audio: no audio device ({0}); playing silent", SDL_GetError());
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The device may open at another rate than asked for; ChunkFor resamples to the rate found here.
  Mix_QuerySpec(&freq, &format, &channels);
  rate_ = freq > 0 ? freq : 44100;
  Mix_AllocateChannels(kChannels);
  channelVoice_.assign(kChannels, 0);
  open_ = true;
  return true;
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClipPtr& clip) {
  // Forget chunks whose clips are gone (and are not playing).
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second.clip.expired()) {
      bool busy = false;
      // A chunk still playing outlives its clip, because the mixer reads its samples until the
      // end.
      for (int ch = 0; ch < kChannels; ++ch) busy = busy || (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second.chunk);
      if (!busy) {
        Mix_FreeChunk(it->second.chunk);
        it = chunks_.erase(it);
        continue;
      }
    }
    ++it;
  }
  if (auto it = chunks_.find(clip->id); it != chunks_.end()) return it->second.chunk;
  Chunk c;
  c.clip = clip;
  // Resample (linearly) to the device rate and spread to two channels.
  int inCh = std::max(1, clip->channels);
  size_t frames = clip->samples.size() / static_cast<size_t>(inCh);
  // Source frames per output frame: a 22050 Hz clip at 44100 Hz gives 0.5, so output frame 3 reads
  // position 1.5, halfway between frames 1 and 2.
  double ratio = static_cast<double>(clip->sampleRate) / rate_;
  size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / ratio);
  std::vector<int16_t> out(outFrames * 2);
  for (size_t i = 0; i < outFrames; ++i) {
    double src = static_cast<double>(i) * ratio;
    size_t i0 = std::min(frames - 1, static_cast<size_t>(src));
    size_t i1 = std::min(frames - 1, i0 + 1);
    double t = src - static_cast<double>(i0);
    for (int ch = 0; ch < 2; ++ch) {
      // Mono feeds both sides; channels past the second are ignored.
      int from = std::min(ch, inCh - 1);
      double a = clip->samples[i0 * inCh + from], b = clip->samples[i1 * inCh + from];
      out[i * 2 + ch] = static_cast<int16_t>(a + (b - a) * t);
    }
  }
  c.pcm.resize(out.size() * 2);
  std::memcpy(c.pcm.data(), out.data(), c.pcm.size());
  c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
  if (!c.chunk) return nullptr;
  Mix_Chunk* raw = c.chunk;
  // The mixer chunk points into pcm without copying it. Moving hands over the same buffer; copying
  // or resizing it would leave that pointer dangling.
  chunks_[clip->id] = std::move(c);
  return raw;
}

uint64_t SdlAudioDevice::Play(const AudioClipPtr& clip, float volume, bool loop) {
  if (!open_ || !clip) return 0;
  // Sounds that were already waiting get their channels before this one.
  StartReady();
  if (!clip->ready()) {
    uint64_t id = next_++;
    waiting_.push_back({id, clip, volume, loop});
    return id;
  }
  if (clip->samples.empty()) return 0;
  uint64_t id = next_++;
  return Start(id, clip, volume, loop) ? id : 0;
}

bool SdlAudioDevice::Start(uint64_t voice, const AudioClipPtr& clip, float volume, bool loop) {
  if (clip->samples.empty()) return false;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return false;
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return false;  // every channel busy: the effect is dropped
  Mix_Volume(ch, MixVolume(volume));
  // Replaces the voice that last used this channel, so its old number no longer finds a channel.
  channelVoice_[static_cast<size_t>(ch)] = voice;
  return true;
}

// Ready clips leave the queue even if Start fails, so a sound that finds no free channel is
// dropped, not retried.
void SdlAudioDevice::StartReady() const {
  if (waiting_.empty()) return;
  auto* self = const_cast<SdlAudioDevice*>(this);
  std::vector<Waiting> still;
  for (Waiting& w : waiting_) {
    if (w.clip->ready()) self->Start(w.voice, w.clip, w.volume, w.loop);
    else still.push_back(std::move(w));
  }
  waiting_ = std::move(still);
}

// A finished voice keeps its slot until the channel is reused, so callers also ask Mix_Playing.
int SdlAudioDevice::ChannelOf(uint64_t voice) const {
  for (size_t ch = 0; ch < channelVoice_.size(); ++ch)
    if (channelVoice_[ch] == voice) return static_cast<int>(ch);
  return -1;
}

void SdlAudioDevice::SetVolume(uint64_t voice, float volume) {
  // Updated before StartReady, so a clip starting now begins at the new volume.
  for (Waiting& w : waiting_)
    if (w.voice == voice) w.volume = volume;
  StartReady();
  int ch = ChannelOf(voice);
  if (ch >= 0 && Mix_Playing(ch)) Mix_Volume(ch, MixVolume(volume));
}

void SdlAudioDevice::Stop(uint64_t voice) {
  // Without this, a stopped sound would still start once its clip was ready.
  std::erase_if(waiting_, [voice](const Waiting& w) { return w.voice == voice; });
  int ch = ChannelOf(voice);
  if (ch >= 0) {
    Mix_HaltChannel(ch);
    channelVoice_[static_cast<size_t>(ch)] = 0;
  }
}

bool SdlAudioDevice::IsPlaying(uint64_t voice) const {
  StartReady();
  // A waiting voice counts as playing, so a clip still loading is not taken for finished.
  for (const Waiting& w : waiting_)
    if (w.voice == voice) return true;
  int ch = ChannelOf(voice);
  return ch >= 0 && Mix_Playing(ch);
}

}  // namespace Engine::Sdl
