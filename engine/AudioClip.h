#pragma once
// Sound samples: 16-bit PCM, interleaved when there is more than one channel. Our clips are
// synthesised by the game's own code; the backend converts them once on first play.
//
// A clip may also be made later than it is handed out (MakeLater): its length is known at once,
// its samples arrive from a background thread, and a device asked to play it before then starts
// the voice as soon as they are there. So nothing heavy has to happen before the first frame.
// While making is held (HoldMaking, from the start until the first frame is up) a clip handed
// out waits to be made until MakeHeld lets the held ones go, in the order they were asked for,
// so the start's own work has the cores to itself; waiting on such a clip makes it at once.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/AssetCache.h"

namespace Engine {

class AudioClip {
 public:
  explicit AudioClip(std::string n, int rate = 44100, int ch = 1)
      : name(std::move(n)), sampleRate(rate), channels(ch), id(NextId()) {}
  ~AudioClip() {
    std::shared_future<void> making;
    {
      std::lock_guard<std::mutex> lock(Held().mutex);
      making = making_;
    }
    if (making.valid()) making.wait();
  }
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  using Maker = std::function<std::vector<int16_t>()>;
  // Off on a target without threads (the web build): MakeLater then makes the samples at once.
  static inline std::atomic<bool> backgroundMaking{true};
  // A clip of `frames` sample frames whose samples `make` returns, on a background thread: at
  // once, or when MakeHeld lets it go if making is held. The samples are kept in the shared
  // asset cache under the clip's name and shape, so the next start reads them instead of making
  // them again.
  static std::shared_ptr<AudioClip> MakeLater(std::string name, int rate, int ch, size_t frames, Maker make) {
    auto c = std::make_shared<AudioClip>(std::move(name), rate, ch);
    c->frames_ = frames;
    if (!backgroundMaking.load(std::memory_order_relaxed)) {
      c->samples = make();
      c->samples.resize(frames * static_cast<size_t>(std::max(1, ch)));
      return c;
    }
    c->ready_.store(false, std::memory_order_relaxed);
    std::string key = "sound/" + c->name + "/" + std::to_string(rate) + "x" + std::to_string(ch) + "/" +
                      std::to_string(frames);
    AssetCache::Shared().Claim(key);
    HeldClips& held = Held();
    std::lock_guard<std::mutex> lock(held.mutex);
    c->pending_ = [self = c.get(), key, make = std::move(make)] {
      const size_t n = self->frames_ * static_cast<size_t>(std::max(1, self->channels));
      std::vector<int16_t> s;
      if (!AssetCache::Shared().Read(key, s) || s.size() != n) {
        s = make();
        s.resize(n);
        AssetCache::Shared().Add(key, s);
      }
      self->samples = std::move(s);
      self->ready_.store(true, std::memory_order_release);
    };
    if (held.holding) {
      held.clips.push_back(c);
    } else {
      c->StartLocked();
    }
    return c;
  }
  // From now on clips handed out by MakeLater wait for MakeHeld before they are made.
  static void HoldMaking() {
    std::lock_guard<std::mutex> lock(Held().mutex);
    Held().holding = true;
  }
  // Starts making every held clip, the first asked for first, and stops holding. Returns how
  // many were let go (those already made by a Wait are not counted).
  static int MakeHeld() {
    HeldClips& held = Held();
    std::vector<std::shared_ptr<AudioClip>> alive;  // let go of after the lock: a clip's end takes it
    std::lock_guard<std::mutex> lock(held.mutex);
    held.holding = false;
    int started = 0;
    for (const auto& weak : held.clips) {
      auto c = weak.lock();
      if (c && c->pending_) c->StartLocked(), ++started;
      if (c) alive.push_back(std::move(c));
    }
    held.clips.clear();
    return started;
  }
  // Whether MakeLater's clips are being held back.
  static bool makingHeld() {
    std::lock_guard<std::mutex> lock(Held().mutex);
    return Held().holding;
  }

  const std::string name;
  const int sampleRate;
  const int channels;
  const uint64_t id;
  // Read only once ready(): a clip made later fills them from its background thread.
  std::vector<int16_t> samples;

  // The samples are there (always, for a clip filled in directly).
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  // Blocks until the samples are there; a held clip is made now.
  void Wait() const {
    if (ready()) return;
    std::shared_future<void> making;
    {
      std::lock_guard<std::mutex> lock(Held().mutex);
      auto* self = const_cast<AudioClip*>(this);
      if (self->pending_) self->StartLocked();
      making = making_;
    }
    if (making.valid()) making.wait();
  }

  float length() const {
    size_t n = ready() && frames_ == 0 ? samples.size() / static_cast<size_t>(std::max(1, channels)) : frames_;
    return channels > 0 && sampleRate > 0 ? static_cast<float>(n) / static_cast<float>(sampleRate) : 0.0f;
  }

 private:
  static uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
  }
  struct HeldClips {
    std::mutex mutex;  // guards every clip's pending_ and making_ too
    bool holding = false;
    std::vector<std::weak_ptr<AudioClip>> clips;
  };
  static HeldClips& Held() {
    static HeldClips held;
    return held;
  }
  // With Held().mutex held.
  void StartLocked() {
    making_ = std::async(std::launch::async, std::move(pending_)).share();
    pending_ = nullptr;
  }

  std::atomic<bool> ready_{true};
  size_t frames_ = 0;  // known ahead for a clip made later
  std::function<void()> pending_;  // the making, not started yet
  std::shared_future<void> making_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace Engine
