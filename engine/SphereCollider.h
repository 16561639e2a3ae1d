#pragma once
// A sphere hit volume of `radius` around `center` (local frame). In the world the radius is
// scaled by the largest axis of the object's lossy scale, so it stays a sphere.

#include "engine/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;

  Vector3 worldCenter() const;
  float worldRadius() const;

  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  Vector3 ClosestPoint(Vector3 point) const override;
};

}  // namespace Engine
