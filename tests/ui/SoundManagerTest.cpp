/*
 * Checks music, effects and vibration as controlled by the sound manager and its three stored
 * switches. Make builds a manager with its clips, a frame lets it start, and the null audio device
 * then shows which voices play and how loud. The world, its prefs and the device belong to the
 * fixture, but SoundManager::Instance is static, so the tests also cover how it is replaced,
 * cleared and kept unique.
 */
#include "ui/SoundManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/NullAudioDevice.h"
#include "engine/Prefs.h"
#include "platform/haptics/FakeHaptics.h"

using namespace Engine;
using Korvane::Managers::SoundManager;

namespace {

// Builds a clip with 1000 samples per second: 0.1 s gives 100 samples and 8 s gives 8000.
AudioClipPtr Clip(const char* name, float seconds) {
  auto c = std::make_shared<AudioClip>(name, 1000, 1);
  c->samples.assign(static_cast<size_t>(seconds * 1000), 100);
  return c;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  NullAudioDevice audio;
  Platform::Haptics::FakeHaptics haptics;
  // Held by pointer so that a test can swap in a new world and act out a restart.
  std::unique_ptr<TestWorld> w = std::make_unique<TestWorld>();
  AudioClipPtr music = Clip("music", 8);
  AudioClipPtr pop = Clip("pop", 0.1f);

  void SetUp() override { AudioDevice::SetCurrent(&audio); }
  // The world goes first, while the audio device its sources use is still current.
  void TearDown() override {
    w.reset();
    AudioDevice::SetCurrent(nullptr);
  }

  SoundManager& Make(const char* name = "SoundManager") {
    auto& g = w->CreateGameObject(name);
    // The scope stays open until the return, so both clips are assigned before the build ends.
    World::BuildScope scope(*w);
    auto& s = g.AddComponent<SoundManager>();
    s.backgroundMusic = music;
    s.moveBallClip = pop;
    return s;
  }
  // Finds the music by its clip; null means that it is not playing.
  const NullAudioDevice::Voice* MusicVoice() {
    for (auto* v : audio.Playing())
      if (v->clip == music) return v;
    return nullptr;
  }
};

TEST_F(SoundManagerTest, FreshInstallPlaysMusicAtHalfVolumeWithoutVibrating) {
  auto& s = Make();
  w->Frames(1);
  ASSERT_TRUE(SoundManager::Instance);
  EXPECT_EQ(SoundManager::Instance.get(), &s);
  const auto* v = MusicVoice();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->loop);
  EXPECT_FLOAT_EQ(v->volume, 0.5f);
  EXPECT_TRUE(s.IsSoundOn());
  EXPECT_TRUE(s.IsMusicOn());
  EXPECT_TRUE(s.IsShockOn());
  // Starting with vibration switched on does not itself vibrate.
  EXPECT_EQ(haptics.vibrations, 0);
  EXPECT_FALSE(s.sfxSource->loop);
}

TEST_F(SoundManagerTest, StoredSoundOffMutesEffectsFromTheFirstFrameButNotMusic) {
  // Stored before the manager exists, so its first read of the prefs already finds sound off.
  w->prefs().SetInt("Sound", 0);
  auto& s = Make();
  w->Frames(1);
  s.PlaySFX(pop, 1);
  // The music started first and is voice 0; the effect is voice 1.
  ASSERT_EQ(audio.Playing().size(), 2u);
  EXPECT_FLOAT_EQ(audio.Playing()[1]->volume, 0.0f) << "the effect plays, silently";
  EXPECT_FLOAT_EQ(MusicVoice()->volume, 0.5f);
}

TEST_F(SoundManagerTest, EffectsOverlap) {
  auto& s = Make();
  w->Frames(1);
  s.PlaySFX(pop, 1);
  s.PlaySFX(pop, 0.3f);
  s.PlaySFX(nullptr, 1);  // nothing to play
  // Two effects sound together, and the null clip adds no voice.
  EXPECT_EQ(s.sfxSource->activeVoices(), 2);
  EXPECT_FLOAT_EQ(audio.Playing().back()->volume, 0.3f);
}

TEST_F(SoundManagerTest, TogglesRoundTripThroughPrefsAndMuteAtOnce) {
  auto& s = Make();
  w->Frames(1);
  s.ToggleMusic();
  EXPECT_EQ(w->prefs().GetInt("Music", -1), 0);
  EXPECT_FALSE(s.IsMusicOn());
  EXPECT_TRUE(s.musicSource->mute());
  // Muting keeps the voice playing at volume 0, so switching back on returns it to 0.5 without a
  // new start.
  EXPECT_FLOAT_EQ(MusicVoice()->volume, 0.0f);
  s.ToggleSound();
  EXPECT_EQ(w->prefs().GetInt("Sound", -1), 0);
  EXPECT_TRUE(s.sfxSource->mute());
  s.ToggleMusic();
  EXPECT_EQ(w->prefs().GetInt("Music", -1), 1);
  EXPECT_FLOAT_EQ(MusicVoice()->volume, 0.5f);
  EXPECT_FALSE(w->prefs().dirty()) << "toggles flush the store";
}

TEST_F(SoundManagerTest, SettingsSurviveARestartThroughThePrefsFile) {
  // The process id keeps test runs at the same time apart, and the remove clears a file left from
  // an earlier run.
  auto file = std::filesystem::temp_directory_path() / ("korvane_sound_prefs_" + std::to_string(getpid()) + ".json");
  std::filesystem::remove(file);
  w->prefs().Open(file);
  Make();
  w->Frames(1);
  SoundManager::Instance->ToggleSound();
  SoundManager::Instance->ToggleShock();
  w = std::make_unique<TestWorld>();  // a new run
  // Instance is static and not part of the world, so it is cleared separately before the new
  // manager is made.
  SoundManager::ForceCleanup();
  w->prefs().Open(file);
  auto& s = Make();
  w->Frames(1);
  EXPECT_FALSE(s.IsSoundOn());
  EXPECT_TRUE(s.IsMusicOn());
  EXPECT_FALSE(s.IsShockOn());
  EXPECT_TRUE(s.sfxSource->mute());
  EXPECT_EQ(haptics.vibrations, 2) << "once when switched off, once at the start with it off";
  std::filesystem::remove(file);
}

TEST_F(SoundManagerTest, ToggleShockVibratesOnlyWhenSwitchingOff) {
  auto& s = Make();
  w->Frames(1);
  s.ToggleShock();
  EXPECT_EQ(w->prefs().GetInt("Shock", -1), 0);
  EXPECT_EQ(haptics.vibrations, 1);
  s.ToggleShock();
  EXPECT_EQ(w->prefs().GetInt("Shock", -1), 1);
  EXPECT_EQ(haptics.vibrations, 1);
  // Setting the value it already has stays quiet, and switching off afterwards brings the count to
  // 2.
  s.SetShock(true);
  EXPECT_EQ(haptics.vibrations, 1);
  s.SetShock(false);
  EXPECT_EQ(haptics.vibrations, 2);
}

TEST_F(SoundManagerTest, ASecondSoundObjectRemovesItselfAndTheMusicGoesOn) {
  Make("First");
  w->Frames(1);
  const auto* first = MusicVoice();
  ASSERT_NE(first, nullptr);
  // Taken before the second object exists, to show later that no voice was added.
  size_t voices = audio.voices.size();
  SoundManager* firstInstance = SoundManager::Instance.get();
  {
    LogCapture logs;
    Make("Second");
    w->Frames(2);
    // The cleanup line belongs to the real instance going away, so a duplicate must leave without
    // it.
    EXPECT_FALSE(logs.Contains("SoundManager: Singleton instance cleaned up"));
  }
  EXPECT_EQ(w->Find("Second"), nullptr);
  EXPECT_EQ(SoundManager::Instance.get(), firstInstance);
  EXPECT_EQ(audio.voices.size(), voices) << "no second music voice";
  EXPECT_TRUE(first->playing);
}

TEST_F(SoundManagerTest, InstanceIsForgottenWithALogLine) {
  auto& s = Make();
  w->Frames(1);
  {
    LogCapture logs;
    // Destroys at once, so the log line can be checked without running a frame.
    w->DestroyImmediate(s.gameObject());
    EXPECT_TRUE(logs.Contains("SoundManager: Singleton instance cleaned up"));
  }
  EXPECT_FALSE(SoundManager::Instance);
  LogCapture logs;
  SoundManager::ForceCleanup();  // nothing stored: quiet
  EXPECT_FALSE(logs.Contains("SoundManager: Force cleanup called"));
  Make();
  // Make has already set Instance although no frame has run, so this time there is something to
  // clear and the line is logged.
  SoundManager::ForceCleanup();
  EXPECT_TRUE(logs.Contains("SoundManager: Force cleanup called"));
  EXPECT_FALSE(SoundManager::Instance);
}

}  // namespace
