/*
 * Checks the easing curves against a table of expected values at four points, and checks with the
 * same table that progress outside 0 to 1 gives the end values. Both tests walk the whole of
 * kCases, so one row is enough to cover a curve in both.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using namespace Engine;

namespace {
struct EaseCase {
  const char* name;
  Ease ease;
  float at0, atQuarter, atHalf, at1;
};

constexpr float kBackHalf = 0.0876975f;  // overshoot of the back curves at t = 0.5
// Sine and cosine of 45 degrees: at t = 0.5 InSine is 1 - cos 45 and OutSine is sin 45.
constexpr float kSqrtHalf = 0.70710678f;

// An Out curve is its In curve turned round, 1 - In(1 - t): OutBounce at 0.5 is 1 - 0.234375 =
// 0.765625. InOutBack isn't InBack at half size, as it overshoots further.
const EaseCase kCases[] = {
    {"Linear", Ease::Linear, 0, 0.25f, 0.5f, 1},
    {"InQuad", Ease::InQuad, 0, 0.0625f, 0.25f, 1},
    {"OutQuad", Ease::OutQuad, 0, 0.4375f, 0.75f, 1},
    {"InOutQuad", Ease::InOutQuad, 0, 0.125f, 0.5f, 1},
    {"InCubic", Ease::InCubic, 0, 0.015625f, 0.125f, 1},
    {"OutCubic", Ease::OutCubic, 0, 0.578125f, 0.875f, 1},
    {"InOutCubic", Ease::InOutCubic, 0, 0.0625f, 0.5f, 1},
    {"InSine", Ease::InSine, 0, 0.0761205f, 1 - kSqrtHalf, 1},
    {"OutSine", Ease::OutSine, 0, 0.3826834f, kSqrtHalf, 1},
    {"InOutSine", Ease::InOutSine, 0, (1 - kSqrtHalf) / 2, 0.5f, 1},
    {"InBack", Ease::InBack, 0, -0.0641366f, -kBackHalf, 1},
    {"OutBack", Ease::OutBack, 0, 0.8174097f, 1 + kBackHalf, 1},
    {"InOutBack", Ease::InOutBack, 0, -0.0996818f, 0.5f, 1},
    {"InBounce", Ease::InBounce, 0, 0.0273438f, 0.234375f, 1},
    {"OutBounce", Ease::OutBounce, 0, 0.4726563f, 0.765625f, 1},
    {"InOutBounce", Ease::InOutBounce, 0, 0.1171875f, 0.5f, 1},
};
}  // namespace

TEST(EaseTest, PennerValuesAtStartQuarterHalfAndEnd) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Evaluate(c.ease, 0.0f), c.at0, 1e-5f);
    EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.atQuarter, 1e-5f);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.atHalf, 1e-5f);
    EXPECT_NEAR(Evaluate(c.ease, 1.0f), c.at1, 1e-5f);
  }
}

TEST(EaseTest, ProgressOutsideZeroToOneIsClamped) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Evaluate(c.ease, -0.5f), c.at0, 1e-5f);
    EXPECT_NEAR(Evaluate(c.ease, 1.5f), c.at1, 1e-5f);
  }
}
