// Audio through SDL's audio device on the silent driver, and immediate-mode panels in a headless
// frame.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <future>

#include "engine/AudioSource.h"
#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlAudioDevice.h"

using namespace Engine;

namespace {

// Mono at 22050 samples a second, so Tone(5) holds 110250 samples. That is long enough for a voice
// not to run out while a test looks at it.
AudioClipPtr Tone(float seconds) {
  auto c = std::make_shared<AudioClip>("tone", 22050, 1);
  c->samples.assign(static_cast<size_t>(seconds * 22050), 1000);
  return c;
}

TEST(SdlAudioDeviceTest, VoicesOverlapStopAndLoop) {
  // The driver is chosen when the audio device opens, so the hint has to be set before Open. The
  // dummy driver needs no sound hardware.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  ASSERT_EQ(SDL_Init(0), 0);
  Sdl::SdlAudioDevice dev;
  ASSERT_TRUE(dev.Open()) << SDL_GetError();
  auto clip = Tone(5);
  uint64_t a = dev.Play(clip, 1, false);
  uint64_t b = dev.Play(clip, 0.5f, true);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(dev.IsPlaying(a));
  EXPECT_TRUE(dev.IsPlaying(b));
  dev.Stop(a);
  EXPECT_FALSE(dev.IsPlaying(a));
  EXPECT_TRUE(dev.IsPlaying(b));
  // Zero is the id for a voice that was not started, here for a null clip and for one without
  // samples.
  EXPECT_EQ(dev.Play(nullptr, 1, false), 0u);
  EXPECT_EQ(dev.Play(std::make_shared<AudioClip>("empty"), 1, false), 0u);
  // A stopped voice's id never comes back to life on its old channel.
  uint64_t c = dev.Play(clip, 1, false);
  EXPECT_FALSE(dev.IsPlaying(a));
  EXPECT_TRUE(dev.IsPlaying(c));
}

// A clip whose samples are still being made plays as soon as they are there; one stopped before
// then never starts.
TEST(SdlAudioDeviceTest, AClipMadeLaterStartsWhenReady) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  ASSERT_EQ(SDL_Init(0), 0);
  Sdl::SdlAudioDevice dev;
  ASSERT_TRUE(dev.Open());
  std::promise<void> go;
  std::shared_future<void> gate = go.get_future().share();
  auto clip = AudioClip::MakeLater("later", 22050, 1, 22050 * 2, [gate] {
    gate.wait();
    return std::vector<int16_t>(22050 * 2, 1000);
  });
  EXPECT_FALSE(clip->ready());
  EXPECT_FLOAT_EQ(clip->length(), 2.0f) << "the length is known before the samples";
  uint64_t music = dev.Play(clip, 0.5f, true);
  uint64_t dropped = dev.Play(clip, 1, false);
  ASSERT_NE(music, 0u);
  ASSERT_NE(dropped, 0u);
  EXPECT_TRUE(dev.IsPlaying(music));
  EXPECT_EQ(dev.SoundingVoices(), 0) << "nothing sounds yet";
  dev.Stop(dropped);
  EXPECT_FALSE(dev.IsPlaying(dropped));
  go.set_value();
  clip->Wait();
  EXPECT_TRUE(dev.IsPlaying(music));
  EXPECT_EQ(dev.SoundingVoices(), 1) << "the waiting voice sounds now, the stopped one does not";
  dev.Stop(music);
  EXPECT_EQ(dev.SoundingVoices(), 0);
}

// While making is held (the start, until its first frame is up) a clip handed out is not made;
// one asked to play meanwhile sounds once the held clips are let go and it is made. Waiting on a
// held clip makes it at once.
TEST(SdlAudioDeviceTest, AHeldClipAskedToPlayStartsOnceMade) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  ASSERT_EQ(SDL_Init(0), 0);
  Sdl::SdlAudioDevice dev;
  ASSERT_TRUE(dev.Open());
  std::atomic<int> made{0};
  AudioClip::HoldMaking();
  ASSERT_TRUE(AudioClip::makingHeld());
  auto music = AudioClip::MakeLater("held-music", 22050, 1, 22050, [&made] {
    ++made;
    return std::vector<int16_t>(22050, 1000);
  });
  auto waited = AudioClip::MakeLater("held-waited", 22050, 1, 100, [&made] {
    ++made;
    return std::vector<int16_t>(100, 500);
  });
  uint64_t voice = dev.Play(music, 0.5f, true);
  ASSERT_NE(voice, 0u);
  EXPECT_FALSE(music->ready());
  EXPECT_EQ(dev.SoundingVoices(), 0) << "nothing sounds before it is made";
  waited->Wait();
  ASSERT_TRUE(waited->ready()) << "a held clip waited on is made at once";
  EXPECT_EQ(waited->samples.size(), 100u);
  EXPECT_EQ(made.load(), 1) << "only the clip waited on was made while held";
  EXPECT_FALSE(music->ready());
  EXPECT_EQ(AudioClip::MakeHeld(), 1) << "the clip already made is not made again";
  EXPECT_FALSE(AudioClip::makingHeld());
  music->Wait();
  EXPECT_EQ(made.load(), 2);
  EXPECT_TRUE(dev.IsPlaying(voice));
  EXPECT_EQ(dev.SoundingVoices(), 1) << "the voice asked for while held sounds now";
  dev.Stop(voice);
}

// A device on the silent driver whose callback is held, so a test mixes by hand.
class HeldAudioDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(0), 0);
    ASSERT_TRUE(dev.Open()) << SDL_GetError();
    dev.Hold(true);
  }
  Sdl::SdlAudioDevice dev;
};

// What the device's callback hears: volumes scale, voices add up and clip at the 16-bit range, a
// loop wraps and a one-shot frees its voice at its end.
TEST_F(HeldAudioDevice, VoicesAreMixedScaledLoopedAndClipped) {
  auto clip = [&](int frames, int16_t value) {
    auto c = std::make_shared<AudioClip>("level", dev.rate(), 1);
    c->samples.assign(static_cast<size_t>(frames), value);
    return c;
  };
  std::vector<int16_t> out(2 * 64);
  auto mix = [&](int frames) {
    dev.MixInto(out.data(), frames);
    return std::vector<int16_t>(out.begin(), out.begin() + 2 * frames);
  };
  uint64_t half = dev.Play(clip(48, 10000), 0.5f, false);
  ASSERT_NE(half, 0u);
  auto first = mix(32);
  EXPECT_EQ(first.front(), 5000) << "half volume, on both channels";
  EXPECT_EQ(first[1], 5000);
  uint64_t loud = dev.Play(clip(8, 30000), 1, true);
  auto both = mix(16);
  EXPECT_EQ(both[0], 32767) << "5000 + 30000 clips at the top";
  auto rest = mix(32);
  EXPECT_EQ(rest[0], 30000) << "the one-shot ended 16 frames in";
  EXPECT_FALSE(dev.IsPlaying(half));
  EXPECT_TRUE(dev.IsPlaying(loud)) << "the eight-frame loop keeps wrapping";
  EXPECT_EQ(rest[2 * 31], 30000);
  dev.SetVolume(loud, 0.25f);
  EXPECT_EQ(mix(4)[0], 7500);
  dev.Stop(loud);
  EXPECT_EQ(mix(4), std::vector<int16_t>(8, 0)) << "nothing left: silence";
  EXPECT_EQ(dev.SoundingVoices(), 0);
}

TEST_F(HeldAudioDevice, ThirtyTwoVoicesAtOnceAndTheNextIsDropped) {
  auto clip = Tone(1);
  for (int i = 0; i < Sdl::SdlAudioDevice::kVoices; ++i) ASSERT_NE(dev.Play(clip, 1, true), 0u) << i;
  EXPECT_EQ(dev.Play(clip, 1, false), 0u) << "every voice busy";
  EXPECT_EQ(dev.SoundingVoices(), Sdl::SdlAudioDevice::kVoices);
}

TEST(SdlAudioDeviceTest, SourcesPlayThroughTheDevice) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  ASSERT_EQ(SDL_Init(0), 0);
  Sdl::SdlAudioDevice dev;
  ASSERT_TRUE(dev.Open());
  AudioDevice::SetCurrent(&dev);
  {
    TestWorld w;
    auto& src = w.CreateGameObject("music").AddComponent<AudioSource>();
    src.clip = Tone(5);
    src.loop = true;
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    src.PlayOneShot(Tone(5));
    EXPECT_EQ(src.activeVoices(), 2);
    src.SetMute(true);
    EXPECT_TRUE(src.isPlaying()) << "muted sources keep playing, silently";
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.activeVoices(), 1);
  }
  AudioDevice::SetCurrent(nullptr);
}

struct Panel : Component {
  int frames = 0;
  bool hadContext = false;
  void OnGUI() override {
    hadContext = ImGui::GetCurrentContext() != nullptr;
    // ImGui calls need a current context, so without one the panel returns early and frames stays
    // behind the number run.
    if (!hadContext) return;
    ImGui::Begin("Developer");
    ImGui::Text("Level %d", 3);
    ImGui::End();
    ++frames;
  }
};

TEST(SdlImGuiTest, OnGuiPanelsRunInsideAnImmediateModeFrame) {
  Sdl::SdlApp app;
  Sdl::SdlAppConfig cfg;
  cfg.headless = true;
  cfg.audio = false;
  std::string error;
  ASSERT_TRUE(app.Init(cfg, error)) << error;
  TestWorld w;
  // Attached before any frame runs, because the panel's OnGUI needs the ImGui frame that the app
  // provides. It is detached again while the world still exists.
  app.Attach(w);
  auto& p = w.CreateGameObject("tools").AddComponent<Panel>();
  w.Frames(3);
  EXPECT_TRUE(p.hadContext);
  EXPECT_EQ(p.frames, 3);
  app.Detach();
}

}  // namespace
