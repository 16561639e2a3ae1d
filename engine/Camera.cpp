/*
 * Maps points between screen pixels and the world through the camera's viewport. Both directions
 * meet in the camera's own frame, where -1..1 across the viewport is scaled by the half-height at
 * the point's depth and by the aspect. Only an explicit aspect is stored; the rest is worked out
 * per call, so a resized screen counts at once.
 */
#include "engine/Camera.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace Engine {

namespace {
// A zero-sized screen (a minimised window) must not turn every point into NaN.
int AtLeastOne(int v) { return v > 0 ? v : 1; }
}  // namespace

float Camera::aspect() const {
  if (aspectSet_) return aspect_;
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

void Camera::SetAspect(float a) {
  // The negated test also refuses NaN, which compares false with everything; the earlier aspect
  // then stays in force.
  if (!(a > 0) || !std::isfinite(a)) return;  // a ratio must stay positive and finite
  aspect_ = a;
  aspectSet_ = true;
}

void Camera::ResetAspect() { aspectSet_ = false; }

Rect Camera::pixelRect() const {
  float sw = static_cast<float>(world().screenWidth), sh = static_cast<float>(world().screenHeight);
  return {rect.x * sw, rect.y * sh, rect.width * sw, rect.height * sh};
}

int Camera::pixelWidth() const { return AtLeastOne(static_cast<int>(std::lround(pixelRect().width))); }
int Camera::pixelHeight() const { return AtLeastOne(static_cast<int>(std::lround(pixelRect().height))); }

Camera* Camera::main() {
  World* w = World::Current();
  if (!w) return nullptr;
  return w->FindObjectOfType<Camera>([](const Camera& c) { return c.enabled && c.gameObject().tag == "MainCamera"; });
}

Vector2 Camera::ToNormalized(Vector2 screen) const {
  Rect r = pixelRect();
  return {(screen.x - r.x) / static_cast<float>(pixelWidth()) * 2 - 1,
          (screen.y - r.y) / static_cast<float>(pixelHeight()) * 2 - 1};
}

float Camera::halfHeightAt(float distance) const {
  if (orthographic) return orthographicSize;
  // At 60 degrees and distance 10 this is 10 * tan(30°), about 5.77; a negative distance gives a
  // negative result.
  return distance * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Vector2 n = ToNormalized(screen);
  float halfH = halfHeightAt(screen.z);
  // With a full 1000x500 viewport and orthographicSize 5, pixel x 750 is 0.5 across, so 0.5 * 5 *
  // 2 = 5 units right.
  Vector3 local{n.x * halfH * aspect(), n.y * halfH, screen.z};
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 worldPoint) const {
  Vector3 local = transform().rotation().Inverse() * (worldPoint - transform().position());
  float halfH = halfHeightAt(local.z);
  Rect r = pixelRect();
  // A point in the camera's own plane has no perspective projection; it reads as the centre.
  if (std::fabs(halfH) < Mathf::Epsilon)
    return {r.x + 0.5f * static_cast<float>(pixelWidth()), r.y + 0.5f * static_cast<float>(pixelHeight()), local.z};
  // Behind a perspective camera halfH is negative, so the point comes out mirrored through the
  // centre; callers tell by the sign of z.
  float nx = local.x / (halfH * aspect());
  float ny = local.y / halfH;
  return {r.x + (nx + 1) * 0.5f * static_cast<float>(pixelWidth()),
          r.y + (ny + 1) * 0.5f * static_cast<float>(pixelHeight()), local.z};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  Vector3 onNear = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  if (orthographic) return {onNear, transform().forward().normalized()};
  // Perspective rays fan out from the camera's position, so nearClipPlane must not be 0, which
  // would leave no direction.
  return {onNear, (onNear - transform().position()).normalized()};
}

}  // namespace Engine
