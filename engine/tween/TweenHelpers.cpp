/*
 * Builds value tweens whose getter and setter work on one property of a transform, sprite renderer
 * or material. A helper returns at once; the getter runs when the tween starts, and the setter on
 * its updates. The lambdas for components capture them by reference, so those tweens go through
 * Tag, whose link kills them before they could write into a destroyed owner.
 */
#include "engine/tween/TweenHelpers.h"

#include "engine/Debug.h"
#include "engine/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"

namespace Engine {

namespace {
TweenPtr Tag(TweenPtr tween, const Object& owner, const void* target) {
  return tween->SetTarget(target)->SetLink(owner);
}
TweenPtr Tag(TweenPtr tween, const Component& owner) { return Tag(std::move(tween), owner, &owner); }
}  // namespace

TweenPtr DOMove(Transform& t, Vector3 to, float duration) {
  return Tag(Tweens::To([&t] { return t.position(); }, [&t](Vector3 v) { t.SetPosition(v); }, to, duration), t);
}

TweenPtr DOMoveX(Transform& t, float to, float duration) {
  return Tag(Tweens::To([&t] { return t.position().x; },
                        [&t](float x) {
                          // Reads the position afresh on each write, so y and z keep what others
                          // gave them and DOMoveY can run alongside.
                          Vector3 p = t.position();
                          p.x = x;
                          t.SetPosition(p);
                        },
                        to, duration),
             t);
}

TweenPtr DOMoveY(Transform& t, float to, float duration) {
  return Tag(Tweens::To([&t] { return t.position().y; },
                        [&t](float y) {
                          Vector3 p = t.position();
                          p.y = y;
                          t.SetPosition(p);
                        },
                        to, duration),
             t);
}

TweenPtr DOLocalMove(Transform& t, Vector3 to, float duration) {
  return Tag(Tweens::To([&t] { return t.localPosition; }, [&t](Vector3 v) { t.localPosition = v; }, to, duration), t);
}

TweenPtr DOLocalMoveX(Transform& t, float to, float duration) {
  return Tag(Tweens::To([&t] { return t.localPosition.x; }, [&t](float x) { t.localPosition.x = x; }, to, duration), t);
}

TweenPtr DOLocalMoveY(Transform& t, float to, float duration) {
  return Tag(Tweens::To([&t] { return t.localPosition.y; }, [&t](float y) { t.localPosition.y = y; }, to, duration), t);
}

TweenPtr DOScale(Transform& t, float to, float duration) { return DOScale(t, Vector3{to, to, to}, duration); }

TweenPtr DOScale(Transform& t, Vector3 to, float duration) {
  return Tag(Tweens::To([&t] { return t.localScale; }, [&t](Vector3 v) { t.localScale = v; }, to, duration), t);
}

TweenPtr DORotate(Transform& t, Vector3 euler, float duration, RotateMode mode) {
  // Take z going from 0 to 360: as a quaternion the end equals the starting orientation, so Fast
  // shows no turn, while the Euler path passes 180 at half the eased progress.
  if (mode == RotateMode::FastBeyond360)
    return Tag(Tweens::To([&t] { return t.eulerAngles(); }, [&t](Vector3 e) { t.SetEulerAngles(e); }, euler, duration),
               t);
  return Tag(Tweens::To([&t] { return t.rotation(); }, [&t](Quaternion q) { t.SetRotation(q); },
                        Quaternion::Euler(euler), duration),
             t);
}

TweenPtr DOLocalRotate(Transform& t, Vector3 euler, float duration, RotateMode mode) {
  if (mode == RotateMode::FastBeyond360)
    return Tag(Tweens::To([&t] { return t.localEulerAngles(); }, [&t](Vector3 e) { t.SetLocalEulerAngles(e); }, euler,
                          duration),
               t);
  return Tag(Tweens::To([&t] { return t.localRotation; }, [&t](Quaternion q) { t.localRotation = q; },
                        Quaternion::Euler(euler), duration),
             t);
}

TweenPtr DOPunchScale(Transform& t, Vector3 punch, float duration) {
  // SetRelative can follow DOScale because the end value is computed at startup. With duration
  // 0.4, scale 1 and punch 0.2, it takes 0.2 s to reach 1.2 and 0.2 s to return to 1.
  return DOScale(t, punch, duration / 2)->SetRelative()->SetLoops(2, LoopType::Yoyo);
}

TweenPtr DOPunchLocalMove(Transform& t, Vector3 punch, float duration) {
  return DOLocalMove(t, punch, duration / 2)->SetRelative()->SetLoops(2, LoopType::Yoyo);
}

TweenPtr DOColor(SpriteRenderer& r, Color to, float duration) {
  return Tag(Tweens::To([&r] { return r.color; }, [&r](Color c) { r.color = c; }, to, duration), r);
}

TweenPtr DOFade(SpriteRenderer& r, float alpha, float duration) {
  // Writes alpha alone, so it can run beside code that changes the other channels; DOColor writes
  // all four.
  return Tag(Tweens::To([&r] { return r.color.a; }, [&r](float a) { r.color.a = a; }, alpha, duration), r);
}

TweenPtr DOFloat(SpriteRenderer& r, float to, const std::string& property, float duration) {
  // The property name is captured by copy, since the caller's string may be gone when the lambdas
  // run.
  return Tag(Tweens::To([&r, property] { return r.OwnMaterial().GetFloat(property); },
                        [&r, property](float v) { r.OwnMaterial().SetFloat(property, v); }, to, duration),
             r);
}

TweenPtr DOFloat(const MaterialPtr& material, float to, const std::string& property, float duration) {
  if (!material) {
    Debug::LogWarning("Tween: no material to tween '{0}' on", property);
    // Hands back a real handle rather than null, so options chained by the caller have something
    // to act on.
    auto none = Tweens::To(std::function<float()>{}, std::function<void(float)>{}, to, duration);
    none->Kill();
    return none;
  }
  MaterialPtr m = material;
  // The lambdas' copies of m keep the material alive as long as the tween holds them, so no link
  // is set.
  return Tweens::To([m, property] { return m->GetFloat(property); },
                    [m, property](float v) { m->SetFloat(property, v); }, to, duration)
      ->SetTarget(m.get());
}

}  // namespace Engine
