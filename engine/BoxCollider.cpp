/*
 * Tests rays and points against a turned box by moving them into the box's own axes, where its
 * faces are plain limits per axis. Results are turned back into world space. Raycast fills `hit`
 * only when it returns true.
 */
#include "engine/BoxCollider.h"

#include <cmath>
#include <limits>

#include "engine/Transform.h"

namespace Engine {

namespace {
float& At(Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
}  // namespace

Vector3 BoxCollider::worldCenter() const { return transform().TransformPoint(center); }

Vector3 BoxCollider::worldHalfExtents() const {
  Vector3 s = Vector3::Scale(size, transform().lossyScale());
  return {std::fabs(s.x) * 0.5f, std::fabs(s.y) * 0.5f, std::fabs(s.z) * 0.5f};
}

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  Quaternion rot = transform().rotation();
  Quaternion inv = rot.Inverse();
  // Only position and rotation are undone, not scale, so `t` means the same along the local and
  // the world ray.
  Vector3 o = inv * (ray.origin - worldCenter());
  Vector3 d = inv * ray.direction;
  Vector3 half = worldHalfExtents();
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  Vector3 localNormal;
  for (int i = 0; i < 3; ++i) {
    float oi = At(o, i), di = At(d, i), hi = At(half, i);
    if (std::fabs(di) < Mathf::Epsilon) {
      if (std::fabs(oi) > hi) return false;  // parallel to these faces and outside them
      continue;
    }
    // With half size 1, origin -3 and direction 1, the ray enters at 2 and leaves at 4. The latest
    // entry and earliest exit over the axes bound the hit.
    float t1 = (-hi - oi) / di;
    float t2 = (hi - oi) / di;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tEnter) {
      tEnter = t1;
      localNormal = {};
      At(localNormal, i) = di > 0 ? -1.0f : 1.0f;
    }
    tExit = std::min(tExit, t2);
  }
  // tEnter < 0 means the origin is inside: no hit from within, as for every collider.
  if (tExit < tEnter || tEnter < 0 || tEnter > maxDistance) return false;
  hit.distance = tEnter;
  hit.point = ray.GetPoint(tEnter);
  hit.normal = rot * localNormal;
  return true;
}

Vector3 BoxCollider::ClosestPoint(Vector3 point) const {
  Quaternion rot = transform().rotation();
  Vector3 c = worldCenter();
  Vector3 local = rot.Inverse() * (point - c);
  Vector3 half = worldHalfExtents();
  // A point inside the box is left where it is.
  for (int i = 0; i < 3; ++i) At(local, i) = Mathf::Clamp(At(local, i), -At(half, i), At(half, i));
  return c + rot * local;
}

}  // namespace Engine
