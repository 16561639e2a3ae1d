#pragma once
// A box hit volume: `size` around `center`, both in the object's local frame. In the world it is
// an oriented box: turned with the object's world rotation and stretched by its lossy scale.

#include "engine/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
 public:
  Vector3 center;
  Vector3 size{1, 1, 1};

  Vector3 worldCenter() const;
  Vector3 worldHalfExtents() const;  // along the box's own axes, never negative

  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  Vector3 ClosestPoint(Vector3 point) const override;
};

}  // namespace Engine
