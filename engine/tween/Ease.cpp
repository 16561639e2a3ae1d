/*
 * Maps linear progress to eased progress with one formula per curve. The in-out curves join two
 * halves at t = 0.5, and the three bounce curves are all built from OutBounce by mirroring and
 * scaling.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/Math.h"

namespace Engine {

namespace {
constexpr float kOvershoot = 1.70158f;
constexpr float kOvershootInOut = kOvershoot * 1.525f;
constexpr float kHalfPi = Mathf::PI / 2;

// Four parabolas that meet at 1. Since n is d squared, the first reaches 1 at t = 1/d; the later
// ones dip to 0.75, 0.9375 and 0.984375.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
  t = Mathf::Clamp01(t);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 2 * t - 2;
      return 0.5f * u * u * u + 1;
    }
    case Ease::InSine:
      return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5f * (std::cos(Mathf::PI * t) - 1);
    case Ease::InBack:
      // Negative early on: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
      return t * t * ((kOvershoot + 1) * t - kOvershoot);
    case Ease::OutBack: {
      float u = t - 1;
      return u * u * ((kOvershoot + 1) * u + kOvershoot) + 1;
    }
    case Ease::InOutBack: {
      constexpr float s = kOvershootInOut;
      if (t < 0.5f) {
        float u = 2 * t;
        return 0.5f * (u * u * ((s + 1) * u - s));
      }
      float u = 2 * t - 2;
      return 0.5f * (u * u * ((s + 1) * u + s) + 2);
    }
    case Ease::InBounce:
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      // At t = 0.25, OutBounce(0.5) is 0.765625, so the result is about 0.117.
      return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * (1 + OutBounce(2 * t - 1));
  }
  // Reached only by a value outside the enumerators, which then eases linearly.
  return t;
}

}  // namespace Engine
