/*
 * Makes tweens and hands them to the manager of the current World, which holds and runs them. The
 * typed To overloads share Make, which registers the tween before returning it, so callers set
 * options on a tween already waiting in the manager. Kill and KillAll forward to that manager and
 * do nothing without a World.
 */
#include "engine/tween/Tweens.h"

#include <memory>
#include <utility>

#include "engine/Debug.h"
#include "engine/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/ValueTween.h"

namespace Engine {

namespace {
template <class T>
TweenPtr Make(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration) {
  TweenPtr t = std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), endValue, duration);
  Tweens::Register(t);
  return t;
}
}  // namespace

void Tweens::Register(const TweenPtr& tween) {
  World* w = World::Current();
  if (!w) {
    Debug::LogError("Tween: no running world, the tween is dropped");
    tween->Kill();
    return;
  }
  // A tween made in frame 10 is admitted from frame 11, which leaves the rest of frame 10 for
  // chaining options or filling a sequence.
  w->tweens().Add(tween, w->time().frameCount + 1);
}

TweenPtr Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration) {
  return Make<float>(std::move(getter), std::move(setter), endValue, duration);
}

TweenPtr Tweens::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
                    float duration) {
  return Make<Vector2>(std::move(getter), std::move(setter), endValue, duration);
}

TweenPtr Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                    float duration) {
  return Make<Vector3>(std::move(getter), std::move(setter), endValue, duration);
}

TweenPtr Tweens::To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion endValue,
                    float duration) {
  return Make<Quaternion>(std::move(getter), std::move(setter), endValue, duration);
}

TweenPtr Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration) {
  return Make<Color>(std::move(getter), std::move(setter), endValue, duration);
}

SequencePtr Tweens::Sequence() {
  // Qualified because a plain Sequence would name this member function here.
  auto s = std::make_shared<Engine::Sequence>();
  Register(s);
  return s;
}

int Tweens::Kill(const void* target, bool complete) {
  World* w = World::Current();
  // Untagged tweens have a null target, so a null argument matches them.
  return w ? w->tweens().Kill(target, complete) : 0;
}

void Tweens::KillAll() {
  if (World* w = World::Current()) w->tweens().KillAll(true);
}

}  // namespace Engine
