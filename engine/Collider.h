#pragma once
// Base of the 3D hit volumes (BoxCollider, SphereCollider) that Physics::Raycast and
// Physics::OverlapSphere search. Volumes follow their object's world transform; a ray that
// starts inside a volume does not hit it.

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {

class Collider;
class Transform;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;  // of the surface hit, unit length
  float distance = 0;
  Ref<Collider> collider;
  Ref<Transform> transform;  // the collider's object
};

class Collider : public Component {
 public:
  ~Collider() override;
  // The first surface contact of a ray with a unit direction, at a distance in [0, maxDistance].
  // Fills point, normal and distance only; Physics adds the collider and transform.
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
  // The point of the volume nearest to `point` (the point itself when inside).
  virtual Vector3 ClosestPoint(Vector3 point) const = 0;
  // Whether the volume touches a sphere in world space.
  bool IntersectsSphere(Vector3 center, float radius) const {
    return (ClosestPoint(center) - center).sqrMagnitude() <= radius * radius;
  }
};

}  // namespace Engine
