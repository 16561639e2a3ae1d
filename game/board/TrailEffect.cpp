/*
 * Plays a swell and shrink across a row of pieces, each starting a little after the one before.
 * Awake gathers the pieces and hides them, StartTrail builds one parent sequence holding a small
 * sequence per piece, and StopTrail kills it and hides the pieces again. The isActive flag makes a
 * repeated start or stop do nothing and raise no event.
 */
#include "game/board/TrailEffect.h"

#include "engine/GameObject.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"

namespace Korvane::Block {

using Engine::Vector3;

void TrailEffect::Awake() {
  trailRenderers.clear();
  if (trailObjects.empty())
    for (Engine::Transform* child : transform().children()) trailObjects.emplace_back(child);
  for (auto& piece : trailObjects) {
    if (!piece) continue;
    if (auto* r = piece->gameObject().GetComponent<Engine::SpriteRenderer>()) {
      trailRenderers.emplace_back(r);
      r->OwnMaterial().color = trailColor;
    }
    piece->localScale = Vector3::zero();
  }
}

void TrailEffect::Start() {
  if (autoStart) StartTrail();
}

void TrailEffect::OnDestroy() { KillTweens(); }

void TrailEffect::StartTrail() {
  if (isActive) return;
  isActive = true;
  OnTrailStarted.Invoke();
  BuildTrail();
}

void TrailEffect::BuildTrail() {
  if (trailObjects.empty()) return;
  if (trailSequence) trailSequence->Kill();
  trailSequence = Engine::Tweens::Sequence();
  trailSequence->SetTarget(this)->SetLink(*this);
  const float grow = trailDuration * 0.3f;
  const float shrink = trailDuration * 0.7f;
  for (size_t i = 0; i < trailObjects.size(); ++i) {
    Engine::Transform* piece = trailObjects[i].get();
    if (!piece) continue;
    Engine::Ref<Engine::Transform> pieceRef(piece);
    auto pieceSequence = Engine::Tweens::Sequence();
    pieceSequence->Append(Engine::DOScale(*piece, trailScale, grow)->SetEase(trailEase))
        ->Append(Engine::DOScale(*piece, 0.0f, shrink)->SetEase(trailEase))
        ->OnComplete([pieceRef] {
          if (auto* t = pieceRef.get()) t->localScale = Vector3::zero();
        });
    // With trailDelay 0.1 and trailDuration 0.5, piece 2 starts at 0.2 s, grows for 0.15 s and
    // shrinks for 0.35 s. A missing piece still uses up its time slot.
    trailSequence->Insert(trailDelay * static_cast<float>(i), pieceSequence);
  }
  if (loopTrail) trailSequence->SetLoops(-1, Engine::LoopType::Restart);
}

void TrailEffect::StopTrail() {
  if (!isActive) return;
  isActive = false;
  // Tweens go first: one still alive could scale a piece up again after it was hidden.
  KillTweens();
  HidePieces();
  OnTrailStopped.Invoke();
}

void TrailEffect::RestartTrail() {
  // Stopping clears isActive, without which StartTrail would return at once.
  StopTrail();
  StartTrail();
}

void TrailEffect::PauseTrail() {
  if (trailSequence) trailSequence->Pause();
}

void TrailEffect::ResumeTrail() {
  if (trailSequence) trailSequence->Play();
}

void TrailEffect::SetTrailColor(Engine::Color color) {
  trailColor = color;
  for (auto& r : trailRenderers)
    if (r) r->OwnMaterial().color = color;
}

void TrailEffect::SetLooping(bool looping) {
  loopTrail = looping;
  // The loop count is fixed when the sequence is built, so a playing trail has to be rebuilt.
  if (isActive) RestartTrail();
}

void TrailEffect::EditorStartTrail() {
  if (isActiveAndEnabled()) StartTrail();
}
void TrailEffect::EditorStopTrail() {
  if (isActiveAndEnabled()) StopTrail();
}
void TrailEffect::EditorRestartTrail() {
  if (isActiveAndEnabled()) RestartTrail();
}

void TrailEffect::KillTweens() {
  if (trailSequence) trailSequence->Kill();
  trailSequence.reset();
  for (auto& piece : trailObjects)
    if (piece) Engine::Tweens::Kill(piece.get());
}

void TrailEffect::HidePieces() {
  for (auto& piece : trailObjects)
    if (piece) piece->localScale = Vector3::zero();
}

}  // namespace Korvane::Block
