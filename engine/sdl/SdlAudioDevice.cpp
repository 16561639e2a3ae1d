/*
 * Mixes the game's clips into one stereo 16-bit stream that SDL's audio thread pulls through a
 * callback. A played clip is converted to the device's rate, put into a free voice slot and read
 * from there until it ends or is stopped; a clip that is not ready waits in a queue under the id
 * its caller already holds. The mutex guards the voice slots, which the audio thread shares. The
 * queue and the cache of converted clips are used without it, so calls that reach them belong on
 * one thread.
 */
#include "engine/sdl/SdlAudioDevice.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Debug.h"

namespace Engine::Sdl {

namespace {

#ifndef __EMSCRIPTEN__
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA prints a screenful to stderr when it finds no sound card, before SDL moves on to the
// next driver; the game says in one line of its own when no device opened.
void QuietAlsa() {
#ifdef __EMSCRIPTEN__
  // The browser's sound has no ALSA behind it, and a page cannot load libraries.
#else
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return;  // kept open: SDL uses the same library, with our handler set
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&DropAlsaMessage);
#endif
}

}  // namespace

// Closing comes before the members go, because the callback uses the voices, the scratch and the
// lock until then.
SdlAudioDevice::~SdlAudioDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to finish
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlAudioDevice::Open() {
  if (device_ != 0) return true;
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Debug::LogWarning("Audio: no audio device ({0}); playing silent", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the rate may differ from the request; SDL converts format and channels itself, so the
  // callback can count on 16-bit stereo. The device opens paused, so rate and scratch are set
  // before the first callback.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    Debug::LogWarning("Audio: no audio device ({0}); playing silent", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = have.freq > 0 ? have.freq : 44100;
  sum_.assign(static_cast<size_t>(std::max<int>(have.samples, 1024)) * 2, 0);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioDevice::Hold(bool held) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int len) {
  // A stereo 16-bit frame takes 4 bytes: 4096 bytes are 1024 frames.
  static_cast<SdlAudioDevice*>(self)->MixInto(reinterpret_cast<int16_t*>(stream), len / 4);
}

void SdlAudioDevice::MixInto(int16_t* out, int frames) {
  std::lock_guard lock(mutex_);
  // n and i count samples, while run, total and a voice's place count frames, hence the factors of
  // 2.
  const size_t n = static_cast<size_t>(std::max(frames, 0)) * 2;
  if (sum_.size() < n) sum_.resize(n);
  std::fill_n(sum_.begin(), n, 0);
  for (Voice& v : voices_) {
    if (v.id == 0 || !v.pcm) continue;
    const Pcm& pcm = *v.pcm;
    const size_t total = pcm.size() / 2;
    const float gain = std::clamp(v.volume, 0.0f, 1.0f);
    size_t i = 0;
    while (i < n && total > 0) {
      if (v.at >= total) {
        if (!v.loop) break;
        v.at = 0;
      }
      // A run ends at the buffer's end or the clip's, whichever is nearer. A looping clip of 300
      // frames fills 1024 as 300, 300, 300 and 124, and goes on from frame 124 next time.
      size_t run = std::min((n - i) / 2, total - v.at);
      const int16_t* src = pcm.data() + v.at * 2;
      for (size_t k = 0; k < run * 2; ++k) sum_[i + k] += static_cast<int32_t>(std::lround(src[k] * gain));
      i += run * 2;
      v.at += run;
    }
    if (!v.loop && v.at >= total) v = Voice{};  // done: the voice is free again
  }
  constexpr int32_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
  // Clamping waits until all voices are summed: 30000 + 10000 gives 32767 instead of wrapping
  // round. 32 full-scale voices reach about a million, well within 32 bits.
  for (size_t k = 0; k < n; ++k) out[k] = static_cast<int16_t>(std::clamp(sum_[k], lo, hi));
}

std::shared_ptr<const SdlAudioDevice::Pcm> SdlAudioDevice::PcmFor(const AudioClipPtr& clip) {
  // Dropping an entry does not cut off a voice still playing it, as the voice shares ownership of
  // the PCM.
  std::erase_if(converted_, [](const auto& entry) { return entry.second.clip.expired(); });
  if (auto it = converted_.find(clip->id); it != converted_.end()) return it->second.pcm;
  // Resample (linearly) to the device rate and spread to two channels.
  const int inCh = std::max(1, clip->channels);
  const size_t frames = clip->samples.size() / static_cast<size_t>(inCh);
  if (frames == 0) return nullptr;
  const double ratio = static_cast<double>(clip->sampleRate) / rate_;
  const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / ratio);
  auto pcm = std::make_shared<Pcm>(outFrames * 2);
  for (size_t i = 0; i < outFrames; ++i) {
    // From 22050 to 44100 Hz the ratio is 0.5: output frame 3 reads source place 1.5, halfway
    // between frames 1 and 2. Past the last source frame both neighbours are that frame.
    double src = static_cast<double>(i) * ratio;
    size_t i0 = std::min(frames - 1, static_cast<size_t>(src));
    size_t i1 = std::min(frames - 1, i0 + 1);
    double t = src - static_cast<double>(i0);
    for (int ch = 0; ch < 2; ++ch) {
      int from = std::min(ch, inCh - 1);
      double a = clip->samples[i0 * inCh + from], b = clip->samples[i1 * inCh + from];
      (*pcm)[i * 2 + ch] = static_cast<int16_t>(a + (b - a) * t);
    }
  }
  converted_[clip->id] = {clip, pcm};
  return pcm;
}

uint64_t SdlAudioDevice::Play(const AudioClipPtr& clip, float volume, bool loop) {
  if (device_ == 0 || !clip) return 0;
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
  // Converting happens before the lock is taken, so a long clip does not hold up the audio thread.
  auto pcm = PcmFor(clip);
  if (!pcm || pcm->empty()) return false;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.id != 0) continue;
    v = Voice{voice, std::move(pcm), 0, volume, loop};
    return true;
  }
  return false;  // every voice busy: the effect is dropped
}

void SdlAudioDevice::StartReady() const {
  if (waiting_.empty()) return;
  auto* self = const_cast<SdlAudioDevice*>(this);
  std::vector<Waiting> still;
  for (Waiting& w : waiting_) {
    // A clip that cannot start now leaves the queue all the same, and its id then counts as not
    // playing.
    if (w.clip->ready()) self->Start(w.voice, w.clip, w.volume, w.loop);
    else still.push_back(std::move(w));
  }
  waiting_ = std::move(still);
}

void SdlAudioDevice::SetVolume(uint64_t voice, float volume) {
  // The queue is updated first, so a voice that StartReady starts next begins at the new volume.
  // StartReady must run before the lock is taken here: Start locks the same mutex, which is not
  // recursive.
  for (Waiting& w : waiting_)
    if (w.voice == voice) w.volume = volume;
  StartReady();
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.id == voice) v.volume = volume;
}

void SdlAudioDevice::Stop(uint64_t voice) {
  if (voice == 0) return;
  std::erase_if(waiting_, [voice](const Waiting& w) { return w.voice == voice; });
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.id == voice) v = Voice{};
}

bool SdlAudioDevice::IsPlaying(uint64_t voice) const {
  // Id 0 marks a free slot, so without this check a free slot would count as playing.
  if (voice == 0) return false;
  StartReady();
  for (const Waiting& w : waiting_)
    if (w.voice == voice) return true;
  std::lock_guard lock(mutex_);
  for (const Voice& v : voices_)
    if (v.id == voice) return true;
  return false;
}

int SdlAudioDevice::SoundingVoices() const {
  StartReady();
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

}  // namespace Engine::Sdl
