/*
 * Checks that a GameConfig starts from built-in defaults, keeps whatever its setters are given,
 * and can be loaded from JSON text that replaces some of those defaults. Text that cannot be used
 * yields no configuration at all and an error line, not a partly filled object.
 */
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "game/data/GameConfig.h"

using namespace Korvane::Data;

TEST(GameConfigTest, NewConfigurationHoldsTheDefaults) {
  GameConfig c;
  EXPECT_FLOAT_EQ(c.OutTubeDelta(), 1.0f);
  EXPECT_FLOAT_EQ(c.CubeMoveSpeed(), 5.0f);
  EXPECT_FLOAT_EQ(c.CubeElevationHeight(), 0.75f);
  EXPECT_FLOAT_EQ(c.TransferSpeedMultiplier(), 1.0f);
  EXPECT_TRUE(c.UseAcceleration());
  EXPECT_FLOAT_EQ(c.AccelerationCurve(), 2.0f);
  EXPECT_TRUE(c.EnableTrailDuringTransfer());
  EXPECT_FLOAT_EQ(c.TrailDuration(), 0.5f);
  EXPECT_FLOAT_EQ(c.TrailWidth(), 0.1f);
  EXPECT_TRUE(c.EnableTransferPathVisualization());
  EXPECT_FALSE(c.TubeVfx());
  EXPECT_FLOAT_EQ(c.SelectionAnimationDuration(), 0.2f);
  EXPECT_FLOAT_EQ(c.MovementAnimationDuration(), 0.8f);
}

TEST(GameConfigTest, SettersStoreValuesUnchecked) {
  GameConfig c;
  // Negative and zero values come back as they went in, so neither setters nor getters clamp. Code
  // that reads them has to cope with such values.
  c.SetOutTubeDelta(-2);
  c.SetCubeElevationHeight(0);
  // Feeds the division at the end: the default duration 0.8 over 2 gives 0.4.
  c.SetTransferSpeedMultiplier(2);
  c.SetUseAcceleration(false);
  c.SetSelectionAnimationDuration(-1);
  c.SetTubeVfx(Engine::Prefab("Fx", [](Engine::GameObject&) {}));
  EXPECT_FLOAT_EQ(c.OutTubeDelta(), -2);
  EXPECT_FLOAT_EQ(c.CubeElevationHeight(), 0);
  EXPECT_FALSE(c.UseAcceleration());
  EXPECT_FLOAT_EQ(c.SelectionAnimationDuration(), -1);
  EXPECT_EQ(c.TubeVfx().name(), "Fx");
  // The board's flight time is the base duration over the multiplier.
  EXPECT_FLOAT_EQ(c.MovementAnimationDuration() / c.TransferSpeedMultiplier(), 0.4f);
}

TEST(GameConfigTest, AssetTextOverridesOnlyTheKeysItHas) {
  auto c =
      GameConfig::LoadFromText("GameConfig", R"({"outTubeDelta": 1.5, "useAcceleration": false, "tubeVfx": "Sparks"})");
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->OutTubeDelta(), 1.5f);
  EXPECT_FALSE(c->UseAcceleration());
  // JSON can only name the effect, so the string is kept in tubeVfxName.
  EXPECT_EQ(c->tubeVfxName, "Sparks");
  EXPECT_FLOAT_EQ(c->MovementAnimationDuration(), 0.8f);
  EXPECT_FLOAT_EQ(c->CubeElevationHeight(), 0.75f);
}

TEST(GameConfigTest, MalformedAssetTextGivesNone) {
  Engine::Debug::SetConsole(false);
  // Covers empty text, a top level that is not an object, and values of the wrong type. A number
  // is not taken for a boolean, so 1 is refused for useAcceleration.
  for (const char* text : {"", "[]", R"({"outTubeDelta": "far"})", R"({"useAcceleration": 1})", R"({"tubeVfx": 3})"}) {
    Engine::LogCapture log;
    EXPECT_FALSE(GameConfig::LoadFromText("bad", text)) << text;
    EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Error, "GameConfig bad: ")) << text;
  }
}
