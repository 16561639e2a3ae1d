#pragma once
// A tween of one value read and written through a getter/setter pair: float, Vector2,
// Vector3, Quaternion (spherical interpolation) or Color. Made by Tweens::To.

#include <functional>
#include <utility>

#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace Engine {

namespace detail {
inline float TweenLerp(float a, float b, float t) { return Mathf::LerpUnclamped(a, b, t); }
inline Vector2 TweenLerp(Vector2 a, Vector2 b, float t) { return Vector2::LerpUnclamped(a, b, t); }
inline Vector3 TweenLerp(Vector3 a, Vector3 b, float t) { return Vector3::LerpUnclamped(a, b, t); }
inline Quaternion TweenLerp(const Quaternion& a, const Quaternion& b, float t) {
  return Quaternion::SlerpUnclamped(a, b, t);
}
inline Color TweenLerp(const Color& a, const Color& b, float t) { return Color::LerpUnclamped(a, b, t); }

inline float TweenOffset(float a, float b) { return a + b; }
inline Vector2 TweenOffset(Vector2 a, Vector2 b) { return a + b; }
inline Vector3 TweenOffset(Vector3 a, Vector3 b) { return a + b; }
inline Quaternion TweenOffset(const Quaternion& a, const Quaternion& b) { return a * b; }
inline Color TweenOffset(const Color& a, const Color& b) { return a + b; }
}  // namespace detail

template <class T>
class ValueTween final : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(T)>;

  ValueTween(Getter getter, Setter setter, T endValue, float duration)
      : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), endGiven_(endValue), end_(endValue) {}

  TweenPtr SetRelative(bool relative = true) override {
    relative_ = relative;
    return shared_from_this();
  }

  // Known once the tween has started (its delay is over).
  const T& startValue() const { return start_; }
  const T& endValue() const { return end_; }

 protected:
  void Startup() override {
    start_ = getter_ ? getter_() : T{};
    end_ = relative_ ? detail::TweenOffset(start_, endGiven_) : endGiven_;
  }
  void Apply(float fraction, bool) override {
    if (!setter_) return;
    // The ends exactly, not as rounded by the interpolation.
    if (fraction == 1.0f) {
      setter_(end_);
    } else if (fraction == 0.0f) {
      setter_(start_);
    } else {
      setter_(detail::TweenLerp(start_, end_, fraction));
    }
  }

 private:
  Getter getter_;
  Setter setter_;
  T endGiven_;
  T start_{};
  T end_;
  bool relative_ = false;
};

}  // namespace Engine
