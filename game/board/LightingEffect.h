#pragma once
// Drives a point light with its glow sprite and a drop shadow: colour, intensity, pulsing,
// flashing and turning, and a shadow that leans away from the light and shrinks with height.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Sequence.h"

namespace Korvane::Block {

class LightingEffect : public Engine::Component {
 public:
  static constexpr const char* kEmissionIntensity = "_EmissionIntensity";

  Engine::Ref<Engine::Transform> bgLight;  // carries the light and the glow sprite
  Engine::Ref<Engine::Transform> shadow;
  Engine::Color lightColor = Engine::Color::white();
  float lightIntensity = 1;
  float lightRange = 5;
  bool autoRotate = false;
  float rotationSpeed = 30;  // degrees per second about the world up axis
  Engine::Vector3 shadowOffset{0, -0.1f, 0};
  float shadowScale = 1;
  Engine::Color shadowColor{0, 0, 0, 0.5f};
  bool dynamicShadow = true;
  float pulseDuration = 2;
  float pulseIntensity = 0.3f;
  bool enablePulse = false;

  Engine::Event<> OnLightPulse;
  Engine::Event<> OnShadowUpdate;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void SetLightColor(Engine::Color color);
  void SetLightIntensity(float intensity);
  void SetLightRange(float range);
  void SetShadowColor(Engine::Color color);
  void SetShadowScale(float scale);
  void SetShadowOffset(Engine::Vector3 offset) { shadowOffset = offset; }
  void SetAutoRotate(bool rotate) { autoRotate = rotate; }
  void SetRotationSpeed(float speed) { rotationSpeed = speed; }
  void SetDynamicShadow(bool dynamic) { dynamicShadow = dynamic; }
  void SetPulseEnabled(bool enabled);
  void StartPulse();
  void StopPulse();
  void FlashLight(float duration);
  void FadeLight(float targetIntensity, float duration);
  void MoveLight(Engine::Vector3 targetPosition, float duration);
  void RotateLightTo(Engine::Vector3 targetRotation, float duration);
  void ResetLighting();
  void UpdateShadow();

  // Developer buttons; they act only on a live, enabled effect.
  void EditorFlashLight();
  void EditorStartPulse();
  void EditorStopPulse();
  void EditorResetLighting();

  Engine::Light* GetLight() const { return light_.get(); }
  const Engine::MaterialPtr& GlowMaterial() const { return glowMaterial_; }
  const Engine::MaterialPtr& ShadowMaterial() const { return shadowMaterial_; }
  float OriginalIntensity() const { return originalIntensity_; }

 private:
  Engine::TweenPtr IntensityTo(float to, float duration);
  void KillTweens();

  Engine::Ref<Engine::Light> light_;
  Engine::MaterialPtr glowMaterial_;
  Engine::Ref<Engine::SpriteRenderer> shadowRenderer_;
  Engine::MaterialPtr shadowMaterial_;
  Engine::Vector3 originalLightPosition_;
  float originalIntensity_ = 1;
  Engine::Vector3 originalShadowPosition_;
};

}  // namespace Korvane::Block
