/*
 * Answers ray and nearest-point queries against a sphere whose world centre and radius are
 * computed from the transform on each call.
 */
#include "engine/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"

namespace Engine {

Vector3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }

float SphereCollider::worldRadius() const {
  Vector3 s = transform().lossyScale();
  return std::fabs(radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  Vector3 c = worldCenter();
  float r = worldRadius();
  Vector3 oc = ray.origin - c;
  float c2 = oc.sqrMagnitude() - r * r;
  if (c2 < 0) return false;  // starts inside
  // Solves t*t + 2*b*t + c2 = 0, which needs a unit direction. From 5 away, aimed at the centre of
  // radius 1: b = -5, c2 = 24, disc = 1, t = 4.
  float b = Vector3::Dot(oc, ray.direction);
  float disc = b * b - c2;
  if (disc < 0) return false;
  float t = -b - std::sqrt(disc);
  if (t < 0 || t > maxDistance) return false;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  Vector3 n = hit.point - c;
  hit.normal = n.sqrMagnitude() > 0 ? n.normalized() : -ray.direction;
  return true;
}

Vector3 SphereCollider::ClosestPoint(Vector3 point) const {
  Vector3 c = worldCenter();
  float r = worldRadius();
  Vector3 d = point - c;
  // Also catches a zero d, which has no direction to normalize.
  if (d.sqrMagnitude() <= r * r) return point;
  return c + d.normalized() * r;
}

}  // namespace Engine
