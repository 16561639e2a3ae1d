/*
 * Drives an audio source against a null device and reads the results back from the device's list
 * of voices. The fixture installs the device before it creates the source, and uninstalls it
 * before the device itself is destroyed. The cases cover layering, volume, destruction and a
 * missing clip or device.
 */
#include "engine/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/NullAudioDevice.h"

using namespace Engine;

namespace {

AudioClipPtr Clip(float seconds) {
  auto c = std::make_shared<AudioClip>("c", 100, 1);
  // The sample count is seconds times the 100 given above: Clip(10) holds 1000.
  c->samples.assign(static_cast<size_t>(seconds * 100), 1);
  return c;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  NullAudioDevice dev;
  TestWorld w;
  AudioSource* src = nullptr;
  void SetUp() override {
    AudioDevice::SetCurrent(&dev);
    src = &w.CreateGameObject("s").AddComponent<AudioSource>();
  }
  void TearDown() override { AudioDevice::SetCurrent(nullptr); }
};

TEST_F(AudioSourceTest, PlayRestartsTheOwnClipAndOneShotsLayer) {
  src->clip = Clip(10);
  src->Play();
  src->Play();
  EXPECT_EQ(dev.Playing().size(), 1u) << "the second Play restarts, it does not double";
  src->PlayOneShot(Clip(1), 0.5f);
  src->PlayOneShot(Clip(1), 0.25f);
  EXPECT_EQ(src->activeVoices(), 3);
  EXPECT_FLOAT_EQ(dev.Playing()[2]->volume, 0.25f);
  // Two seconds outlast both one-second shots but not the ten-second clip.
  dev.Advance(2);
  EXPECT_EQ(src->activeVoices(), 1) << "one-shots end with their clip";
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioSourceTest, MuteAndVolumeReachVoicesAlreadyPlaying) {
  src->clip = Clip(10);
  src->SetVolume(0.8f);
  src->Play();
  src->PlayOneShot(Clip(10), 0.5f);
  src->SetMute(true);
  for (auto* v : dev.Playing()) EXPECT_FLOAT_EQ(v->volume, 0.0f);
  src->SetMute(false);
  src->SetVolume(0.5f);
  // The one-shot keeps its own scale through the mute: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(dev.Playing()[0]->volume, 0.5f);
  EXPECT_FLOAT_EQ(dev.Playing()[1]->volume, 0.25f);
  // Volume above 1 is clamped.
  src->SetVolume(3);
  EXPECT_FLOAT_EQ(src->volume, 1.0f);
}

TEST_F(AudioSourceTest, DestroyingTheSourceStopsItsVoices) {
  src->clip = Clip(10);
  src->loop = true;
  src->Play();
  src->PlayOneShot(Clip(10));
  w.DestroyImmediate(src->gameObject());
  EXPECT_TRUE(dev.Playing().empty());
}

TEST_F(AudioSourceTest, NothingHappensWithoutADeviceOrClip) {
  src->Play();  // no clip
  EXPECT_TRUE(dev.voices.empty());
  // With a clip now set, the device is the one thing lacking.
  AudioDevice::SetCurrent(nullptr);
  src->clip = Clip(1);
  src->Play();
  EXPECT_FALSE(src->isPlaying());
}

}  // namespace
