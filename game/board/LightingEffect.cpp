/*
 * Ties a point light, its glow sprite and a drop shadow together and animates the light with
 * tweens. Awake collects the components and remembers how they stood, Start pushes the configured
 * look onto them, and Update turns the light and places the shadow again. The setters store a
 * value and also write it to the live object, so they work before and after Start. Pulse, flash
 * and fade run on the same light intensity and carry the light as their tween target, so one kill
 * by that target ends whichever is running.
 */
#include "game/board/LightingEffect.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"

namespace Korvane::Block {

using Engine::Vector3;

void LightingEffect::Awake() {
  if (Engine::Transform* lt = bgLight.get()) {
    Engine::GameObject& obj = lt->gameObject();
    Engine::Light* light = obj.GetComponent<Engine::Light>();
    if (!light) light = &obj.AddComponent<Engine::Light>();
    light_ = light;
    if (auto* glow = obj.GetComponent<Engine::SpriteRenderer>()) {
      glow->OwnMaterial();
      glowMaterial_ = glow->material;
    }
    // Read before Start writes lightIntensity, so the pulse and the reset go back to the intensity
    // the light had on waking, not to the configured one.
    originalLightPosition_ = lt->position();
    originalIntensity_ = light->intensity;
  }
  if (Engine::Transform* st = shadow.get()) {
    if (auto* sr = st->gameObject().GetComponent<Engine::SpriteRenderer>()) {
      shadowRenderer_ = sr;
      sr->OwnMaterial();
      shadowMaterial_ = sr->material;
    }
    originalShadowPosition_ = st->position();
  }
}

void LightingEffect::Start() {
  if (Engine::Light* light = light_.get()) {
    light->color = lightColor;
    light->intensity = lightIntensity;
    light->range = lightRange;
    light->type = Engine::LightType::Point;
  }
  if (glowMaterial_) {
    glowMaterial_->color = lightColor;
    glowMaterial_->SetFloat(kEmissionIntensity, lightIntensity);
  }
  if (shadowMaterial_) shadowMaterial_->color = shadowColor;
  if (enablePulse) StartPulse();
}

void LightingEffect::Update() {
  if (autoRotate && bgLight) {
    // Multiplying the turn from the left applies it in world space, whatever the light's own tilt.
    // At 30 degrees per second, a frame of 0.02 s turns it by 0.6 degrees.
    Engine::Quaternion turn = Engine::Quaternion::AngleAxis(rotationSpeed * Engine::Time::deltaTime(), Vector3::up());
    bgLight->SetRotation(turn * bgLight->rotation());
  }
  if (dynamicShadow) UpdateShadow();
}

void LightingEffect::OnDestroy() { KillTweens(); }

void LightingEffect::UpdateShadow() {
  Engine::Transform* st = shadow.get();
  if (!st) return;
  Vector3 here = transform().position();
  Vector3 direction = Vector3::down();
  if (Engine::Transform* lt = bgLight.get()) {
    Vector3 away = here - lt->position();
    // A light sitting on this object gives no direction; zero avoids dividing by a length near 0,
    // and the shadow then rests at the plain offset.
    direction = away.magnitude() < 0.00001f ? Vector3::zero() : away.normalized();
  }
  st->SetPosition(here + shadowOffset + 0.1f * direction);
  // Higher objects cast smaller shadows, gone at a height of 2.
  float s = shadowScale * Engine::Mathf::Clamp01(1 - 0.5f * here.y);
  // With shadowScale 1, a world height of 0.5 gives 0.75 and a height of 1 gives 0.5. Below 0 the
  // clamp holds the shadow at full size.
  st->localScale = {s, s, s};
  OnShadowUpdate.Invoke();
}

void LightingEffect::SetLightColor(Engine::Color color) {
  lightColor = color;
  if (Engine::Light* light = light_.get()) light->color = color;
  if (glowMaterial_) glowMaterial_->color = color;
}

void LightingEffect::SetLightIntensity(float intensity) {
  lightIntensity = intensity;
  if (Engine::Light* light = light_.get()) light->intensity = intensity;
  if (glowMaterial_) glowMaterial_->SetFloat(kEmissionIntensity, intensity);
}

void LightingEffect::SetLightRange(float range) {
  lightRange = range;
  if (Engine::Light* light = light_.get()) light->range = range;
}

void LightingEffect::SetShadowColor(Engine::Color color) {
  shadowColor = color;
  if (shadowMaterial_) shadowMaterial_->color = color;
}

void LightingEffect::SetShadowScale(float scale) {
  shadowScale = scale;
  // While dynamicShadow is on, the next UpdateShadow replaces this with the height-adjusted scale.
  if (shadow) shadow->localScale = {scale, scale, scale};
}

void LightingEffect::SetPulseEnabled(bool enabled) {
  enablePulse = enabled;
  if (enabled) {
    StartPulse();
  } else {
    StopPulse();
  }
}

Engine::TweenPtr LightingEffect::IntensityTo(float to, float duration) {
  Engine::Light* light = light_.get();
  // The tween can outlive the light, so both lambdas go through this reference. Callers must check
  // the light first, because the link below dereferences it.
  Engine::Ref<Engine::Light> ref(light);
  // Linear inside: the sequence that holds it sets the curve.
  return Engine::Tweens::To([ref] { return ref ? ref->intensity : 0.0f; },
                            [ref](float v) {
                              if (auto* l = ref.get()) l->intensity = v;
                            },
                            to, duration)
      ->SetEase(Engine::Ease::Linear)
      ->SetTarget(light)
      ->SetLink(*light);
}

void LightingEffect::StartPulse() {
  Engine::Light* light = light_.get();
  if (!light) return;
  Engine::Tweens::Kill(light);  // one pulse at a time
  const float half = pulseDuration / 2;
  // With an original intensity of 1, pulseIntensity 0.3 and pulseDuration 2, the light climbs to
  // 1.3 in one second and returns to 1 in the next, without end.
  Engine::Tweens::Sequence()
      ->Append(IntensityTo(originalIntensity_ + pulseIntensity, half))
      ->Append(IntensityTo(originalIntensity_, half))
      ->SetLoops(-1, Engine::LoopType::Yoyo)
      ->SetEase(Engine::Ease::InOutSine)
      ->SetTarget(light)
      ->SetLink(*light);
  OnLightPulse.Invoke();
}

void LightingEffect::StopPulse() {
  Engine::Light* light = light_.get();
  if (!light) return;
  Engine::Tweens::Kill(light);
  // A kill leaves the intensity wherever the pulse had got to, so it is put back by hand.
  light->intensity = originalIntensity_;
}

void LightingEffect::FlashLight(float duration) {
  Engine::Light* light = light_.get();
  if (!light) return;
  const float from = light->intensity;
  // The peak is measured from lightIntensity, but the way back leads to the intensity found at the
  // call. A duration of 0.2 rises for 0.06 s and falls for 0.14 s.
  Engine::Tweens::Sequence()
      ->Append(IntensityTo(2 * lightIntensity, 0.3f * duration))
      ->Append(IntensityTo(from, 0.7f * duration))
      ->SetEase(Engine::Ease::OutQuad)
      ->SetTarget(light)
      ->SetLink(*light);
}

void LightingEffect::FadeLight(float targetIntensity, float duration) {
  if (!light_) return;
  // No sequence shapes this tween, so its own curve replaces the linear one.
  IntensityTo(targetIntensity, duration)->SetEase(Engine::Ease::InOutQuad);
}

void LightingEffect::MoveLight(Vector3 targetPosition, float duration) {
  if (!bgLight) return;
  Engine::DOMove(*bgLight, targetPosition, duration)->SetEase(Engine::Ease::OutQuad);
}

void LightingEffect::RotateLightTo(Vector3 targetRotation, float duration) {
  if (!bgLight) return;
  Engine::DORotate(*bgLight, targetRotation, duration)->SetEase(Engine::Ease::OutQuad);
}

void LightingEffect::ResetLighting() {
  if (Engine::Transform* lt = bgLight.get()) {
    lt->SetPosition(originalLightPosition_);
    lt->SetRotation(Engine::Quaternion::identity());
  }
  if (Engine::Light* light = light_.get()) {
    light->intensity = originalIntensity_;
    light->color = lightColor;
    light->range = lightRange;
  }
  if (Engine::Transform* st = shadow.get()) {
    st->SetPosition(originalShadowPosition_);
    st->localScale = {shadowScale, shadowScale, shadowScale};
  }
  // StopPulse covers tweens on the light itself; KillTweens adds those targeted at its transform.
  // A pulse does not start again here, even with enablePulse set.
  StopPulse();
  KillTweens();
}

void LightingEffect::KillTweens() {
  if (bgLight) Engine::Tweens::Kill(bgLight.get());
  if (light_) Engine::Tweens::Kill(light_.get());
}

void LightingEffect::EditorFlashLight() {
  if (isActiveAndEnabled()) FlashLight(0.2f);
}
void LightingEffect::EditorStartPulse() {
  if (isActiveAndEnabled()) StartPulse();
}
void LightingEffect::EditorStopPulse() {
  if (isActiveAndEnabled()) StopPulse();
}
void LightingEffect::EditorResetLighting() {
  if (isActiveAndEnabled()) ResetLighting();
}

}  // namespace Korvane::Block
