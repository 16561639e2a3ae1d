// The game's synthesised sounds: each clip has its length from the start and, once made, holds
// audible samples that use the range without clipping hard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "art/GameSounds.h"

using Korvane::App::GameSounds;

TEST(GameSoundsTest, EveryClipIsMadeWithItsLengthAndAPeakBelowFullScale) {
  const GameSounds& s = GameSounds::Get();
  struct Case {
    Engine::AudioClipPtr clip;
    float seconds;
  };
  const Case cases[] = {{s.moveBall, 0.16f}, {s.finishTube, 0.9f}, {s.button, 0.07f},
                        {s.winGame, 1.8f},   {s.getCoin, 0.7f},    {s.backgroundMusic, 8.0f}};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.clip);
    EXPECT_NEAR(c.clip->length(), c.seconds, 1e-3f) << c.clip->name;
    c.clip->Wait();
    ASSERT_TRUE(c.clip->ready()) << c.clip->name;
    EXPECT_NEAR(static_cast<double>(c.clip->samples.size()), c.seconds * 44100.0, 1.0) << c.clip->name;
    int peak = 0;
    for (int16_t v : c.clip->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 12000) << c.clip->name << " is too quiet";
    EXPECT_LT(peak, 32001) << c.clip->name;
  }
}

// The loop has no seam: its last samples lead into its first without a jump.
TEST(GameSoundsTest, TheMusicLoopsWithoutAClick) {
  const auto& music = GameSounds::Get().backgroundMusic;
  music->Wait();
  const auto& s = music->samples;
  ASSERT_GT(s.size(), 2u);
  int jump = std::abs(static_cast<int>(s.front()) - static_cast<int>(s.back()));
  int typical = 0;
  for (size_t i = 1; i < s.size(); ++i) typical = std::max(typical, std::abs(s[i] - s[i - 1]));
  EXPECT_LE(jump, typical) << "the wrap from end to start is a bigger step than any inside the loop";
}
