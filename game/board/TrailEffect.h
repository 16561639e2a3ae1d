#pragma once
// A row of child pieces that swell and shrink one after another, once or in a loop. The pieces
// stay at scale 0 whenever the trail is not playing.

#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"

namespace Korvane::Block {

class TrailEffect : public Engine::Component {
 public:
  std::vector<Engine::Ref<Engine::Transform>> trailObjects;  // empty: the children, in order
  float trailDelay = 0.1f;
  float trailDuration = 0.5f;
  float trailScale = 0.8f;
  Engine::Color trailColor = Engine::Color::white();
  Engine::Ease trailEase = Engine::Ease::OutQuad;
  bool autoStart = false;
  bool loopTrail = false;

  std::vector<Engine::Ref<Engine::SpriteRenderer>> trailRenderers;
  bool isActive = false;
  Engine::SequencePtr trailSequence;

  Engine::Event<> OnTrailStarted;
  Engine::Event<> OnTrailStopped;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void StartTrail();
  void StopTrail();
  void RestartTrail();
  void PauseTrail();
  void ResumeTrail();
  bool IsActive() const { return isActive; }

  void SetTrailColor(Engine::Color color);
  void SetTrailScale(float scale) { trailScale = scale; }
  void SetTrailDelay(float delay) { trailDelay = delay; }
  void SetTrailDuration(float duration) { trailDuration = duration; }
  void SetTrailEase(Engine::Ease ease) { trailEase = ease; }
  void SetLooping(bool looping);

  // Developer buttons; they act only on a live, enabled effect.
  void EditorStartTrail();
  void EditorStopTrail();
  void EditorRestartTrail();

 private:
  void BuildTrail();
  void KillTweens();
  void HidePieces();
};

}  // namespace Korvane::Block
