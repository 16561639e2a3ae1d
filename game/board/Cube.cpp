/*
 * Drives how one cube looks, stacks and moves. Initialize resolves child objects and caches their
 * sprite renderers, which the colour, highlight and layer methods then write to, skipping missing
 * ones. The text id selects a sprite and a colour index from the cube configuration. Base layer,
 * raised flag and question mark changes meet in UpdateAllLayerOrders, which derives the sorting
 * orders from that shared state. Moves, turns, scaling and trail pieces run as per-frame
 * coroutines, while elevation and question fades are tweens.
 */
#include "game/board/Cube.h"

#include <charconv>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"
#include "game/board/GameLinks.h"

namespace Korvane::Block {

using Engine::Color;
using Engine::Quaternion;
using Engine::SpriteRenderer;
using Engine::Transform;
using Engine::Vector3;

namespace {

constexpr float kDefaultElevationHeight = 0.75f;
constexpr float kDefaultSelectionDuration = 0.2f;

void SetActive(const Engine::Ref<Transform>& t, bool active) {
  if (t) t->gameObject().SetActive(active);
}

Engine::Ref<SpriteRenderer> RendererOf(const Engine::Ref<Transform>& t) {
  return t ? Engine::Ref<SpriteRenderer>(t->gameObject().GetComponent<SpriteRenderer>()) : nullptr;
}

}  // namespace

// Fills only the references that are still unset, so those assigned in a template win over the
// name lookup. The renderers are resolved again on each call.
void Cube::FindChildren() {
  Transform& self = transform();
  if (!trailParent) trailParent = self.Find("Trail");
  if (!bgLight) bgLight = self.Find("Ball/bgLight");
  if (!outline) outline = self.Find("Ball/outline");
  if (!question) question = self.Find("Ball/Question");
  if (!shadow) shadow = self.Find("Ball/Shadow");
  cubeRenderer = BodyRenderer();
  bgLightRenderer = RendererOf(bgLight);
  outlineRenderer = RendererOf(outline);
  questionRenderer = RendererOf(question);
  shadowRenderer = RendererOf(shadow);
}

// Looks the renderer up on each call instead of using cubeRenderer, so it also works before
// Initialize. The result may be null, and callers check for that.
SpriteRenderer* Cube::BodyRenderer() const {
  if (Transform* ball = transform().Find("Ball"))
    if (auto* r = ball->gameObject().GetComponent<SpriteRenderer>()) return r;
  return gameObject().GetComponent<SpriteRenderer>();
}

void Cube::Initialize() {
  if (isInitialized) return;
  // Must come before LoadCubeData, which colours the glow and outline through the renderers cached
  // here.
  FindChildren();
  LoadCubeData();
  trailObjects.clear();
  if (trailParent)
    for (Transform* piece : trailParent->children()) trailObjects.emplace_back(piece);
  // Starting visuals, whatever the outline mode.
  SetActive(trailParent, false);
  for (auto& piece : trailObjects) SetActive(piece, false);
  SetActive(shadow, true);
  SetGlowAndOutlineActive(false);
  isInitialized = true;
}

// With no configuration or an unknown id it returns early and the current sprite and colours stay
// as they are.
void Cube::LoadCubeData() {
  auto config = GameLinks::CubeConfig();
  if (!config) return;
  auto data = config->GetCubeData(cubeId);
  if (!data) return;
  cubeRenderer = BodyRenderer();
  if (data->sprite && cubeRenderer) cubeRenderer->sprite = data->sprite;
  SetOutlineColors(data->colorIndex);
}

void Cube::SetCubeId(const std::string& id) {
  cubeId = id;
  LoadCubeData();
  // Covers the ids LoadCubeData gives up on: an unknown id keeps the old sprite, but its outline
  // falls back to colour index 0.
  UpdateOutlineColors();
}

// White stands in when the configuration or the index yields nothing. Only the outline takes the
// multiplier: at 1.2 a channel of 0.5 becomes 0.6 there and stays 0.5 on the glow.
void Cube::SetOutlineColors(int colorIndex) {
  Color color = Color::white();
  if (auto config = GameLinks::CubeConfig())
    if (auto data = config->GetCubeDataByIndex(colorIndex)) color = data->color;
  if (bgLightRenderer) bgLightRenderer->color = color;
  if (outlineRenderer) outlineRenderer->color = color * outlineColorMultiplier;
}

void Cube::UpdateOutlineColors() {
  auto config = GameLinks::CubeConfig();
  if (!config) {
    SetOutlineColors(0);
    return;
  }
  auto data = config->GetCubeData(cubeId);
  SetOutlineColors(data ? data->colorIndex : 0);
}

void Cube::SetOutlineMode(OutlineMode mode) {
  outlineMode = mode;
  if (mode == OutlineMode::None) {
    SetGlowAndOutlineActive(false);
  } else {
    // Recolours without showing anything; the outline appears at the next highlight or selection.
    UpdateOutlineColors();
  }
}

void Cube::SetOutlineColorMultiplier(float multiplier) {
  // Out-of-range values are pulled to the nearest limit: 0 becomes 0.1 and 5 becomes 3.
  outlineColorMultiplier = Engine::Mathf::Clamp(multiplier, 0.1f, 3.0f);
  UpdateOutlineColors();
}

int Cube::GetCubeValue() const {
  // The size test rejects a bare "ball", which has no digits to parse.
  if (cubeId.size() <= 4 || cubeId.compare(0, 4, "ball") != 0) return 0;
  int value = 0;
  const char* begin = cubeId.data() + 4;
  const char* end = cubeId.data() + cubeId.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole remainder must be a number that fits an int: "ball07" gives 7, while "ball7x" stops
  // before the end and gives 0, as does an overflow.
  return ec == std::errc() && ptr == end ? value : 0;
}

void Cube::SetGlowAndOutlineActive(bool active) {
  SetActive(bgLight, active);
  SetActive(outline, active);
}

void Cube::SetRaised(bool raised) {
  if (raised == raised_) return;
  raised_ = raised;
  UpdateAllLayerOrders();
}

// The layer change comes before the mode switch, so a cube with outline mode None is still raised.
void Cube::SetHighlighted(bool highlighted) {
  // Lifted with the highlight, it rises clear of its tube's rim; one in flight stays risen.
  SetRaised(highlighted || inFlight);
  switch (outlineMode) {
    case OutlineMode::None:
      return;
    case OutlineMode::SpriteOutline:
      SetGlowAndOutlineActive(highlighted);
      return;
    case OutlineMode::LineOutline:
      if (!outline) return;
      if (highlighted) {
        SetActive(outline, true);
        outline->localScale = Vector3::one() * 1.1f;
        if (outlineRenderer) outlineRenderer->color = kLineOutlineColor * outlineColorMultiplier;
      } else {
        outline->localScale = Vector3::one();
        SetActive(outline, false);
        if (outlineRenderer) outlineRenderer->color = Color::white();
      }
      return;
  }
}

// Repeated calls return early, so the event fires once per change. The flag is set before the
// event, so listeners already see the new state. Unlike SetHighlighted, this leaves the layers and
// the outline colour alone.
void Cube::Select() {
  if (isSelected) return;
  isSelected = true;
  if (outlineMode == OutlineMode::SpriteOutline) {
    SetGlowAndOutlineActive(true);
  } else if (outlineMode == OutlineMode::LineOutline && outline) {
    SetActive(outline, true);
    outline->localScale = Vector3::one() * 1.1f;
  }
  OnCubeSelected.Invoke(*this);
}

void Cube::Deselect() {
  if (!isSelected) return;
  isSelected = false;
  if (outlineMode == OutlineMode::SpriteOutline) {
    SetGlowAndOutlineActive(false);
  } else if (outlineMode == OutlineMode::LineOutline && outline) {
    outline->localScale = Vector3::one();
    SetActive(outline, false);
  }
  OnCubeDeselected.Invoke(*this);
}

void Cube::SetQuestionActive(bool active) {
  if (!question) return;
  // A reveal fade still running would otherwise hide the mark again when it ends, and a mark
  // that was faded out would come back invisible.
  if (questionRenderer) {
    Engine::Tweens::Kill(questionRenderer.get());
    if (active) questionRenderer->color.a = 1.0f;
  }
  question->gameObject().SetActive(active);
  UpdateAllLayerOrders();
}

// Without a question object it returns at once and onComplete is not called.
void Cube::SetQuestionActiveWithFade(bool active, float fadeDuration, std::function<void()> onComplete) {
  if (!question) return;
  if (!questionRenderer) {
    questionRenderer = question->gameObject().GetComponent<SpriteRenderer>();
    if (!questionRenderer) questionRenderer = &question->gameObject().AddComponent<SpriteRenderer>();
  }
  // Stops a running fade first, so that two tweens don't write the same alpha and an old
  // completion doesn't switch the mark off.
  Engine::Tweens::Kill(questionRenderer.get());
  // Needed for fading out too, since the mark has to stay switched on until the fade ends.
  question->gameObject().SetActive(true);
  questionRenderer->color.a = active ? 0.0f : 1.0f;
  // The completion checks this reference and does nothing, not even the caller's callback, if the
  // cube is gone by then.
  Engine::Ref<Cube> self(this);
  Engine::DOFade(*questionRenderer, active ? 1.0f : 0.0f, fadeDuration)
      ->SetEase(Engine::Ease::InOutQuad)
      ->OnComplete([self, active, done = std::move(onComplete)] {
        if (!self) return;
        if (!active && self->question) self->question->gameObject().SetActive(false);
        self->UpdateAllLayerOrders();
        if (done) done();
      });
}

// Immediate, with no fade. Hiding also sets the scale to zero, and within this class only
// ShowQuestion(true) sets it back to one.
void Cube::ShowQuestion(bool show) {
  if (!question) return;
  question->gameObject().SetActive(show);
  question->localScale = show ? Vector3::one() : Vector3::zero();
}

// Stays true throughout a fade-out, because the object is switched off only when the fade
// completes.
bool Cube::IsQuestionActive() const { return question && question->gameObject().activeSelf(); }

void Cube::SetElevated(bool elevated, std::function<void()> onComplete) {
  if (inFlight) {
    if (onComplete) onComplete();
    return;
  }
  float height = kDefaultElevationHeight;
  float duration = kDefaultSelectionDuration;
  if (auto config = GameLinks::GameConfig()) {
    height = config->CubeElevationHeight();
    duration = config->SelectionAnimationDuration();
  }
  Vector3 target = transform().localPosition;
  // With a resting y of 1 and the default height, lifting targets 1.75 and lowering targets 1,
  // wherever the cube is at that moment.
  if (restLocalPosition) {
    target = *restLocalPosition;
    if (elevated) target.y += height;
  } else {
    // Relative to the current position: a lift from y 2 goes to 2.75, and lowering from there
    // returns to 2.
    target.y += elevated ? height : -height;
  }
  auto tween = Engine::DOLocalMove(transform(), target, duration)->SetEase(Engine::Ease::OutQuad);
  if (onComplete) tween->OnComplete(std::move(onComplete));
}

// A call during a move is dropped along with its callback. The flag is set before the coroutine
// starts, so a second call is blocked at once.
void Cube::MoveTo(Vector3 targetPosition, std::function<void()> onComplete) {
  if (isMoving) return;
  isMoving = true;
  ShowTrail(true);
  StartCoroutine(MoveRoutine(targetPosition, std::move(onComplete)));
}

Engine::Routine Cube::MoveRoutine(Vector3 target, std::function<void()> onComplete) {
  Vector3 start = transform().position();
  // Constant speed rather than constant time: 10 units at speed 5 take 2 seconds. A zero distance
  // skips the loop and goes straight to the finishing steps.
  float duration = Vector3::Distance(start, target) / moveSpeed;
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += Engine::Time::deltaTime();
    transform().SetPosition(Vector3::Lerp(start, target, std::min(1.0f, elapsed / duration)));
    co_await Engine::NextFrame{};
  }
  transform().SetPosition(target);
  // Cleared before the callback, so that onComplete may start the next MoveTo. OnCubeMoved comes
  // last, and its listeners may then find isMoving true again.
  isMoving = false;
  ShowTrail(false);
  if (onComplete) onComplete();
  OnCubeMoved.Invoke(*this);
}

void Cube::RotateTo(Vector3 targetRotation, std::function<void()> onComplete) {
  StartCoroutine(RotateRoutine(Quaternion::Euler(targetRotation), std::move(onComplete)));
}

Engine::Routine Cube::RotateRoutine(Quaternion target, std::function<void()> onComplete) {
  Quaternion start = transform().rotation();
  // A quaternion and its negation describe the same rotation, so the sign is dropped to measure
  // the shorter angle.
  float dot = std::fabs(Quaternion::Dot(start, target));
  // A dot of about 0.7071 gives 90 degrees, one second at the default speed. Nearly equal
  // rotations count as zero, which skips the loop and sets the target directly.
  float angle = dot > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(1.0f, dot)) * Engine::Mathf::Rad2Deg;
  float duration = angle / rotateSpeed;
  // Blend along the shorter way round.
  Quaternion end = Quaternion::Dot(start, target) < 0 ? Quaternion(-target.x, -target.y, -target.z, -target.w) : target;
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += Engine::Time::deltaTime();
    float t = Engine::Mathf::Clamp01(elapsed / duration);
    Quaternion q(start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t, start.z + (end.z - start.z) * t,
                 start.w + (end.w - start.w) * t);
    // Blending component by component shortens the quaternion, so it is brought back to unit
    // length before use.
    transform().SetRotation(q.normalized());
    co_await Engine::NextFrame{};
  }
  transform().SetRotation(target);
  if (onComplete) onComplete();
}

void Cube::ScaleTo(Vector3 targetScale, std::function<void()> onComplete) {
  StartCoroutine(ScaleRoutine(targetScale, std::move(onComplete)));
}

// Takes scaleDuration however large the change is; a duration of zero applies the target at once.
Engine::Routine Cube::ScaleRoutine(Vector3 target, std::function<void()> onComplete) {
  Vector3 start = transform().localScale;
  float elapsed = 0;
  while (elapsed < scaleDuration) {
    elapsed += Engine::Time::deltaTime();
    transform().localScale = Vector3::Lerp(start, target, elapsed / scaleDuration);
    co_await Engine::NextFrame{};
  }
  transform().localScale = target;
  if (onComplete) onComplete();
}

void Cube::ShowTrail(bool show) {
  SetActive(trailParent, show);
  for (auto& piece : trailObjects) SetActive(piece, show);
  if (show) StartTrailAnimation();
}

void Cube::StartTrailAnimation() {
  for (size_t i = 0; i < trailObjects.size(); ++i)
    StartCoroutine(TrailPieceRoutine(trailObjects[i], trailDelay * static_cast<float>(i)));
}

// Plays one pulse, not a loop: at the default 0.5 seconds it grows for 0.15 and shrinks for 0.35.
// The piece may vanish while the routine is suspended, so it is checked again after each wait.
Engine::Routine Cube::TrailPieceRoutine(Engine::Ref<Transform> piece, float delay) {
  co_await Engine::WaitForSeconds(delay);
  if (!piece) co_return;
  // Swell quickly, fade away slowly.
  const float grow = trailDuration * 0.3f;
  const float shrink = trailDuration * 0.7f;
  for (float elapsed = 0; elapsed < grow;) {
    elapsed += Engine::Time::deltaTime();
    if (!piece) co_return;
    piece->localScale = Vector3::one() * Engine::Mathf::Lerp(0.0f, 0.8f, elapsed / grow);
    co_await Engine::NextFrame{};
  }
  for (float elapsed = 0; elapsed < shrink;) {
    elapsed += Engine::Time::deltaTime();
    if (!piece) co_return;
    piece->localScale = Vector3::one() * Engine::Mathf::Lerp(0.8f, 0.0f, elapsed / shrink);
    co_await Engine::NextFrame{};
  }
  if (piece) piece->localScale = Vector3::zero();
}

void Cube::PlayStrikeEffect() {
  if (!strikeVfx) return;
  // Switching off first restarts a burst that is already on.
  strikeVfx->SetActive(false);
  strikeVfx->SetActive(true);
}

void Cube::SetBaseLayerIndex(int index) {
  baseLayerIndex = index;
  UpdateAllLayerOrders();
}

void Cube::SetOrder(int order) {
  // Each cube takes three consecutive layers, so neighbouring orders don't overlap: order 2 uses 6
  // to 8 and order 3 starts at 9.
  baseLayerIndex = order * 3;
  UpdateAllLayerOrders();
}

// Returns the body's actual sorting order, not the number given to SetOrder: after SetOrder(2) an
// unraised cube with a body sprite reports 7.
int Cube::GetOrder() const {
  SpriteRenderer* body = BodyRenderer();
  return body ? body->sortingOrder : 0;
}

void Cube::UpdateAllLayerOrders() {
  // The raise is added here and never stored in baseLayerIndex, so lowering restores the old
  // layers. A base of 6 puts the body at 7, or at 107 while raised.
  const int base = baseLayerIndex + (raised_ ? kRaisedLayers : 0);
  if (shadowRenderer) shadowRenderer->sortingOrder = base;
  // The glow under the body and the selection ring over it, in the cube's own layers.
  if (bgLightRenderer) bgLightRenderer->sortingOrder = base;
  if (SpriteRenderer* body = BodyRenderer()) body->sortingOrder = base + 1;
  if (outlineRenderer) outlineRenderer->sortingOrder = base + 2;
  if (questionRenderer) questionRenderer->sortingOrder = base + 2;
}

}  // namespace Korvane::Block
