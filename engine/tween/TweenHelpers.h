#pragma once
// Ready-made tweens of the usual properties. Each is tagged with the thing it changes (the
// Transform, the SpriteRenderer or the Material), so Tweens::Kill(&transform) stops them, and
// linked to its component, so it stops once that is destroyed instead of writing into it.
//
// Adding a helper for another component (the UI widgets add theirs next to the widgets):
//   Tweens::To([&w] { return w.alpha; }, [&w](float a) { w.alpha = a; }, end, duration)
//       ->SetTarget(&w)->SetLink(w);

#include <string>

#include "engine/Math.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"

namespace Engine {

class Transform;
class SpriteRenderer;

// Fast: the shortest way to the end rotation (quaternion). FastBeyond360: the Euler angles
// themselves are tweened, so a turn of 360 degrees or more spins all the way.
enum class RotateMode { Fast, FastBeyond360 };

// World position.
TweenPtr DOMove(Transform& t, Vector3 to, float duration);
TweenPtr DOMoveX(Transform& t, float to, float duration);
TweenPtr DOMoveY(Transform& t, float to, float duration);
// Local position.
TweenPtr DOLocalMove(Transform& t, Vector3 to, float duration);
TweenPtr DOLocalMoveX(Transform& t, float to, float duration);
TweenPtr DOLocalMoveY(Transform& t, float to, float duration);
// Local scale.
TweenPtr DOScale(Transform& t, float to, float duration);
TweenPtr DOScale(Transform& t, Vector3 to, float duration);
// Rotation to Euler angles in degrees: world, or local.
TweenPtr DORotate(Transform& t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
TweenPtr DOLocalRotate(Transform& t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
// "Punch": out by `punch` (added to the current value) and back again, half the time each
// (two yoyo loops, the second one backwards). Ends where it started.
TweenPtr DOPunchScale(Transform& t, Vector3 punch, float duration);
TweenPtr DOPunchLocalMove(Transform& t, Vector3 punch, float duration);

// Tint of a sprite, and its alpha alone.
TweenPtr DOColor(SpriteRenderer& r, Color to, float duration);
TweenPtr DOFade(SpriteRenderer& r, float alpha, float duration);
// A named float of the renderer's own material copy ("_EmissionIntensity"); tagged with the renderer.
TweenPtr DOFloat(SpriteRenderer& r, float to, const std::string& property, float duration);
// A named float of a material (kept alive by the tween); tagged with the material. No
// material: a warning, and the tween handed back is already killed.
TweenPtr DOFloat(const MaterialPtr& material, float to, const std::string& property, float duration);

}  // namespace Engine
