/*
 * Wires a LightingEffect to a separate light and shadow object, runs it at a fixed step and checks
 * intensity, colour, position and what is drawn. Make finishes the wiring before wake-up, and the
 * first frame then applies the start values, so nearly all tests run one frame before acting. Two
 * intensities matter throughout: the one read from the light at wake-up, to which pulses and
 * resets return, and the configured one applied at start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/RenderDevice.h"
#include "game/board/LightingEffect.h"

using namespace Engine;
using Korvane::Block::LightingEffect;

namespace {

class LightingEffectTest : public ::testing::Test {
 protected:
  // An object with a light (glow sprite, optionally a Light already there) and a shadow sprite,
  // each its own root so moving one leaves the others.
  LightingEffect& Make(std::function<void(LightingEffect&)> set = nullptr, bool withLight = true,
                       float wakeIntensity = 0.7f) {
    // Holds back wake-up until Make returns, so the effect wakes with the light, the shadow and
    // the test's own settings already assigned, although they are set after AddComponent.
    World::BuildScope scope(world);
    auto& obj = world.CreateGameObject("Lit");
    lightObj = &world.CreateGameObject("bgLight");
    lightObj->transform().localPosition = {0, 0, 0};
    glow = &lightObj->AddComponent<SpriteRenderer>();
    // This is the wake-up intensity. Tests give lightIntensity another value when they need to
    // tell the two apart.
    if (withLight) lightObj->AddComponent<Light>().intensity = wakeIntensity;
    shadowObj = &world.CreateGameObject("Shadow");
    shadowObj->transform().localPosition = {0, -1, 0};
    shadowSr = &shadowObj->AddComponent<SpriteRenderer>();
    auto& e = obj.AddComponent<LightingEffect>();
    e.bgLight = lightObj->transform();
    e.shadow = shadowObj->transform();
    // Runs last, so a test can override anything assigned above.
    if (set) set(e);
    return e;
  }
  // Dereferences without a check. When Make was told to add no light, this may be used only after
  // the first frame has added one.
  Light& L() const { return *lightObj->GetComponent<Light>(); }

  // A frame is 0.01 s, so frame counts read as hundredths of a second: 450 frames are 4.5 s.
  TestWorld world{0.01f};
  // These four are null until Make fills them, and the objects behind them belong to world.
  GameObject* lightObj = nullptr;
  GameObject* shadowObj = nullptr;
  SpriteRenderer* glow = nullptr;
  SpriteRenderer* shadowSr = nullptr;
};

TEST_F(LightingEffectTest, StartSetsUpTheLightGlowAndShadow) {
  LightingEffect& e = Make([](LightingEffect& e) {
    e.lightColor = Color(1, 0.5f, 0.2f, 1);
    e.lightIntensity = 1.4f;
    e.lightRange = 3;
    e.shadowColor = Color(0, 0, 0, 0.3f);
  });
  // The start values reach the light and the materials in this first frame.
  world.Frames(1);
  EXPECT_EQ(L().type, LightType::Point);
  EXPECT_EQ(L().color, Color(1, 0.5f, 0.2f, 1));
  EXPECT_FLOAT_EQ(L().intensity, 1.4f);
  EXPECT_FLOAT_EQ(L().range, 3);
  ASSERT_TRUE(glow->material);
  EXPECT_EQ(glow->material->color, Color(1, 0.5f, 0.2f, 1));
  EXPECT_FLOAT_EQ(glow->material->GetFloat("_EmissionIntensity"), 1.4f);
  ASSERT_TRUE(shadowSr->material);
  EXPECT_EQ(shadowSr->material->color, Color(0, 0, 0, 0.3f));
  EXPECT_FLOAT_EQ(e.OriginalIntensity(), 0.7f) << "read at wake-up, before the start values";
}

TEST_F(LightingEffectTest, AMissingLightIsAdded) {
  LightingEffect& e = Make(nullptr, /*withLight=*/false);
  world.Frames(1);
  ASSERT_NE(lightObj->GetComponent<Light>(), nullptr);
  EXPECT_EQ(e.GetLight(), lightObj->GetComponent<Light>());
}

// Object and light positions with the shadow expected from them. The scale is checked on x and z.
struct ShadowCase {
  const char* what;
  Vector3 object;
  std::optional<Vector3> light;  // none: no light object
  Vector3 shadowPosition;
  float shadowScale;
};

class LightingEffectShadowTest : public LightingEffectTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(LightingEffectShadowTest, FollowsTheLightAndShrinksWithHeight) {
  const ShadowCase& c = GetParam();
  // Turned off so that the frame below leaves the shadow alone and the explicit UpdateShadow is
  // the only update measured.
  LightingEffect& e = Make([](LightingEffect& e) { e.dynamicShadow = false; });
  if (!c.light) e.bgLight = nullptr;
  world.Frames(1);
  e.transform().SetPosition(c.object);
  if (c.light) lightObj->transform().SetPosition(*c.light);
  int updates = 0;
  // Subscribed after the first frame, so the count covers just the call below.
  auto sub = e.OnShadowUpdate.Subscribe([&] { ++updates; });
  e.UpdateShadow();
  EXPECT_EQ(updates, 1);
  Vector3 p = shadowObj->transform().position();
  EXPECT_NEAR(p.x, c.shadowPosition.x, 1e-5f) << c.what;
  EXPECT_NEAR(p.y, c.shadowPosition.y, 1e-5f) << c.what;
  EXPECT_NEAR(p.z, c.shadowPosition.z, 1e-5f) << c.what;
  EXPECT_NEAR(shadowObj->transform().localScale.x, c.shadowScale, 1e-5f) << c.what;
  EXPECT_NEAR(shadowObj->transform().localScale.z, c.shadowScale, 1e-5f) << c.what;
}

// The shadow sits 0.1 below the object and is pushed a further 0.1 directly away from the light,
// or straight down when there is none. An object at y 0.5 with the light above gives 0.5 - 0.1 -
// 0.1 = 0.3. The scale is 1 - height / 2, held between 0 and 1, so height 0.5 gives 0.75 and
// anything from 2 up gives 0.
INSTANTIATE_TEST_SUITE_P(
    Shadows, LightingEffectShadowTest,
    ::testing::Values(
        ShadowCase{"light 2 to the left: 0.1 to the right", {0, 0, 0}, Vector3{-2, 0, 0}, {0.1f, -0.1f, 0}, 1},
        ShadowCase{"light above: pushed down", {3, 0.5f, 0}, Vector3{3, 4, 0}, {3, 0.3f, 0}, 0.75f},
        ShadowCase{"light on the object: no push", {1, 0, 1}, Vector3{1, 0, 1}, {1, -0.1f, 1}, 1},
        ShadowCase{"no light: straight down", {0, 1, 0}, std::nullopt, {0, 0.8f, 0}, 0.5f},
        ShadowCase{"at height 2: gone", {0, 2, 0}, Vector3{-2, 2, 0}, {0.1f, 1.9f, 0}, 0},
        ShadowCase{"higher still: stays gone", {0, 3, 0}, Vector3{0, 3, -5}, {0, 2.9f, 0.1f}, 0},
        ShadowCase{"below the floor: full size", {0, -1, 0}, Vector3{0, -1, 5}, {0, -1.1f, -0.1f}, 1}));

TEST_F(LightingEffectTest, TheShadowFollowsEveryFrameWhileDynamic) {
  LightingEffect& e = Make([](LightingEffect& e) { e.shadowScale = 2; });
  world.Frames(1);
  e.transform().SetPosition({4, 1, 0});
  // Level with the object and behind it on z, so the push is entirely +0.1 on z and y drops only
  // to 0.9.
  lightObj->transform().SetPosition({4, 1, -3});
  world.Frames(1);
  Vector3 p = shadowObj->transform().position();
  EXPECT_NEAR(p.x, 4, 1e-5f);
  EXPECT_NEAR(p.y, 0.9f, 1e-5f);
  EXPECT_NEAR(p.z, 0.1f, 1e-5f);
  // Height 1 halves the size, and the configured scale of 2 brings it back to 2 * 0.5 = 1.
  EXPECT_NEAR(shadowObj->transform().localScale.x, 1, 1e-5f);
  e.SetDynamicShadow(false);
  e.transform().SetPosition({-4, 0, 0});
  world.Frames(1);
  EXPECT_NEAR(shadowObj->transform().position().x, 4, 1e-5f) << "left alone";
}

TEST_F(LightingEffectTest, StopPulseAfterSeveralPulsesRestoresTheWakeUpIntensity) {
  LightingEffect& e = Make([](LightingEffect& e) {
    e.lightIntensity = 1.2f;
    e.enablePulse = true;
    e.pulseDuration = 1;
  });
  int pulses = 0;
  auto sub = e.OnLightPulse.Subscribe([&] { ++pulses; });
  world.Frames(1);
  EXPECT_EQ(pulses, 1);
  // Both start outside the range the light can reach here, so the first sample replaces them.
  float low = 10, high = -10;
  // Four and a half pulses of 1 s, so that StopPulse arrives in the middle of one.
  for (int f = 0; f < 450; ++f) {
    world.Frames(1);
    low = std::min(low, L().intensity);
    high = std::max(high, L().intensity);
  }
  EXPECT_NEAR(high, 1.2f, 1e-3f) << "the first half starts from the start value";
  EXPECT_NEAR(low, 0.7f, 1e-3f);
  EXPECT_GT(L().intensity, 0.7f - 1e-3f);
  e.StopPulse();
  EXPECT_FLOAT_EQ(L().intensity, 0.7f);
  // More than half a pulse; a tween still running would have moved the intensity by then.
  world.Frames(60);
  EXPECT_FLOAT_EQ(L().intensity, 0.7f) << "nothing left running";
}

TEST_F(LightingEffectTest, APulseRisesByItsIntensityAndComesBackEased) {
  // Equal to the wake-up intensity, so the pulse starts and ends at the same level and its height
  // is exactly pulseIntensity.
  LightingEffect& e = Make([](LightingEffect& e) {
    e.lightIntensity = 0.7f;
    e.pulseDuration = 2;
    e.pulseIntensity = 0.3f;
  });
  world.Frames(1);
  e.StartPulse();
  float high = 0;
  float atQuarter = 0;
  for (int f = 1; f <= 200; ++f) {
    world.Frames(1);
    high = std::max(high, L().intensity);
    // A quarter of the two seconds is frame 50. One frame later the value differs by about 0.003,
    // well inside the tolerance of 0.01.
    if (f == 51) atQuarter = L().intensity;
  }
  EXPECT_NEAR(high, 1.0f, 1e-3f);
  EXPECT_NEAR(L().intensity, 0.7f, 0.01f) << "one pulse takes its whole duration";
  // In-out-sine over the whole two-second sequence: a quarter of the way in, the playhead is at
  // 2 * (0.5 - 0.5 cos(pi / 4)) = 0.29 s of the one-second rise.
  EXPECT_NEAR(atQuarter, 0.7f + 0.3f * 2 * (0.5f - 0.5f * std::cos(3.14159265f * 0.25f)), 0.01f);
}

TEST_F(LightingEffectTest, FlashDoublesTheIntensityAndReturnsToWhereItWas) {
  LightingEffect& e = Make([](LightingEffect& e) { e.lightIntensity = 1; });
  world.Frames(1);
  // Separates the current intensity from the configured 1. Doubling the current one would peak at
  // 1.2 instead of 2, and the flash has to end back at 0.6.
  L().intensity = 0.6f;
  e.FlashLight(1.0f);
  float high = 0;
  int highFrame = 0;
  for (int f = 1; f <= 120; ++f) {
    world.Frames(1);
    // The strict comparison keeps the first frame that reached the top, so later equal values do
    // not move highFrame.
    if (L().intensity > high) high = L().intensity, highFrame = f;
  }
  EXPECT_NEAR(high, 2.0f, 0.03f) << "twice the set intensity, not twice the current one";
  EXPECT_LT(highFrame, 25) << "out-quad over the whole flash reaches the top early";
  EXPECT_FLOAT_EQ(L().intensity, 0.6f);
}

TEST_F(LightingEffectTest, FadeMoveAndRotateReachTheirTargets) {
  LightingEffect& e = Make();
  world.Frames(1);
  // The three animations run side by side on different properties, and none may cancel another.
  e.FadeLight(0.1f, 0.5f);
  e.MoveLight({2, 3, 0}, 0.5f);
  e.RotateLightTo({0, 90, 0}, 0.5f);
  world.Step(0.25f);
  EXPECT_GT(L().intensity, 0.1f);
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(L().intensity, 0.1f);
  Vector3 p = lightObj->transform().position();
  EXPECT_NEAR(p.x, 2, 1e-4f);
  EXPECT_NEAR(p.y, 3, 1e-4f);
  EXPECT_NEAR(lightObj->transform().eulerAngles().y, 90, 0.01f);
}

TEST_F(LightingEffectTest, AutoRotateTurnsAboutTheWorldUpAxis) {
  Make([](LightingEffect& e) {
    e.autoRotate = true;
    e.rotationSpeed = 45;
  });
  world.Frames(1);
  world.Step(1.0f);
  // One second at 45 degrees per second. The tolerance of 1 degree allows for a frame or two, each
  // worth 0.45.
  EXPECT_NEAR(lightObj->transform().eulerAngles().y, 45, 1.0f);
  EXPECT_NEAR(lightObj->transform().eulerAngles().x, 0, 0.01f);
}

TEST_F(LightingEffectTest, SettersReachTheLightAndTheMaterials) {
  LightingEffect& e = Make();
  world.Frames(1);
  e.SetLightColor(Color::green());
  e.SetLightIntensity(2.5f);
  e.SetLightRange(9);
  e.SetShadowColor(Color(0.1f, 0, 0, 1));
  e.SetShadowScale(0.4f);
  // No frame runs between the setters and these checks, so each setter must write through at once.
  EXPECT_EQ(L().color, Color::green());
  EXPECT_EQ(glow->material->color, Color::green());
  EXPECT_FLOAT_EQ(L().intensity, 2.5f);
  EXPECT_FLOAT_EQ(glow->material->GetFloat("_EmissionIntensity"), 2.5f);
  EXPECT_FLOAT_EQ(L().range, 9);
  EXPECT_EQ(shadowSr->material->color, Color(0.1f, 0, 0, 1));
  EXPECT_FLOAT_EQ(shadowObj->transform().localScale.x, 0.4f);
  e.SetPulseEnabled(true);
  world.Step(0.5f);
  EXPECT_NE(L().intensity, 2.5f);
  e.SetPulseEnabled(false);
  // Turning the pulse off restores the wake-up intensity, not the 2.5 set just before it.
  EXPECT_FLOAT_EQ(L().intensity, 0.7f);
}

TEST_F(LightingEffectTest, ResetPutsEverythingBack) {
  LightingEffect& e = Make([](LightingEffect& e) {
    e.lightIntensity = 1.5f;
    e.lightColor = Color::blue();
    e.lightRange = 4;
    e.shadowScale = 0.8f;
    // Keeps the shadow from following by itself, so its return to the built position can come only
    // from ResetLighting.
    e.dynamicShadow = false;
  });
  world.Frames(1);
  e.StartPulse();
  e.MoveLight({5, 5, 0}, 1);
  e.RotateLightTo({0, 0, 45}, 1);
  L().color = Color::red();
  L().range = 1;
  shadowObj->transform().SetPosition({9, 9, 9});
  // Stops 0.4 s into animations of one second, so the reset has to cancel them as well as restore
  // values.
  world.Step(0.4f);
  e.ResetLighting();
  // Long enough for a surviving move to have carried the light to (5, 5).
  world.Step(1.5f);
  EXPECT_NEAR(lightObj->transform().position().x, 0, 1e-5f);
  EXPECT_NEAR(lightObj->transform().position().y, 0, 1e-5f);
  EXPECT_NEAR(Quaternion::Angle(lightObj->transform().rotation(), Quaternion::identity()), 0, 0.01f);
  // Intensity goes back to the wake-up value 0.7, while colour and range go back to their
  // configured values, not to those the light woke with.
  EXPECT_FLOAT_EQ(L().intensity, 0.7f);
  EXPECT_EQ(L().color, Color::blue());
  EXPECT_FLOAT_EQ(L().range, 4);
  EXPECT_NEAR(shadowObj->transform().position().y, -1, 1e-5f);
  EXPECT_FLOAT_EQ(shadowObj->transform().localScale.x, 0.8f);
}

TEST_F(LightingEffectTest, DestroyingTheEffectStopsTheLightsTweens) {
  LightingEffect& e = Make();
  world.Frames(1);
  e.StartPulse();
  e.MoveLight({5, 0, 0}, 2);
  world.Step(0.3f);
  float intensity = L().intensity;
  float x = lightObj->transform().position().x;
  // The light is its own root, so it outlives the effect and can still be read. Tweens acting on
  // it have to be stopped by the effect's destruction.
  world.DestroyImmediate(e.gameObject());
  world.Step(1);
  EXPECT_EQ(L().intensity, intensity);
  EXPECT_EQ(lightObj->transform().position().x, x);
}

TEST_F(LightingEffectTest, ThePointLightIsDrawnAsAnAdditiveGlow) {
  Make([](LightingEffect& e) {
    e.lightRange = 2;
    e.lightColor = Color(1, 0.8f, 0.3f, 1);
  });
  world.Frames(1);
  world.screenWidth = 500;
  world.screenHeight = 1000;  // 100 pixels a unit with the default view
  FrameRenderer renderer;
  NullRenderDevice device(500, 1000);
  renderer.Render(world, device, nullptr);
  // The draw command is recognised by its source pointer, which leaves out the sprites drawn in
  // the same frame.
  auto it =
      std::find_if(device.frame.begin(), device.frame.end(), [&](const DrawCommand& c) { return c.source == &L(); });
  ASSERT_NE(it, device.frame.end());
  EXPECT_TRUE(it->additive);
  ASSERT_TRUE(it->texture);
  ASSERT_EQ(it->vertices.size(), 4u);
  // 2 units at 100 pixels each are 200, so the range is the full width of the glow and not its
  // radius.
  EXPECT_NEAR(it->vertices[2].position.x - it->vertices[0].position.x, 200, 0.5f) << "range 2 across";
  EXPECT_FLOAT_EQ(it->vertices[0].color.g, 0.8f);
  // Set on the light directly and rendered again without a world frame, so the renderer must read
  // the current intensity.
  L().intensity = 0;
  renderer.Render(world, device, nullptr);
  EXPECT_TRUE(std::none_of(device.frame.begin(), device.frame.end(), [&](const DrawCommand& c) {
    return c.source == &L();
  })) << "a dark light draws nothing";
}

}  // namespace
