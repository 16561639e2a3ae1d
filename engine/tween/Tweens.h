#pragma once
// Making and stopping tweens in the current World:
//
//   Tweens::To([&] { return volume; }, [&](float v) { volume = v; }, 0.0f, 0.5f)->SetLink(owner);
//   Tweens::Sequence()->Append(a)->Join(b)->AppendCallback(fn);
//   Tweens::Kill(&transform);
//
// The getter is read once, when the tween starts (after its delay); the setter is called on
// every update. Link a tween to the object its setter writes into (SetLink), or use the
// helpers in TweenHelpers.h, which do it for you.

#include <functional>

#include "engine/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace Engine {

class Tweens {
 public:
  static TweenPtr To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);
  static TweenPtr To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
                     float duration);
  static TweenPtr To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                     float duration);
  // Spherical interpolation, the shortest way round.
  static TweenPtr To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion endValue,
                     float duration);
  static TweenPtr To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration);

  // An empty sequence, to fill before its first frame.
  static SequencePtr Sequence();

  // Kills every tween tagged with `target` (see Tween::SetTarget), inside sequences too; with
  // `complete` they jump to their end (and fire OnComplete) first. Returns how many.
  static int Kill(const void* target, bool complete = false);
  // Kills every tween of the current World (OnKill fires).
  static void KillAll();

  // Hands a new tween to the current World's manager: it plays from the next frame. Without a
  // World it is killed at once (with an error line), as there is nothing to run it.
  static void Register(const TweenPtr& tween);
};

}  // namespace Engine
