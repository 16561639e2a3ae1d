#pragma once
// 3D queries against the colliders (BoxCollider, SphereCollider) of the current World. A collider
// counts when it is enabled, its object is active in the hierarchy and the object's layer bit is
// in the mask.

#include <limits>
#include <vector>

#include "engine/Collider.h"
#include "engine/LayerMask.h"

namespace Engine {

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest hit along the ray within maxDistance (the direction need not be unit length;
  // a zero direction hits nothing). Colliders holding the origin are not hit. On equal
  // distances the collider created first wins.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = LayerMask::Everything);
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = LayerMask::Everything);
  // Every collider touching the sphere, in creation order. A negative radius touches nothing.
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = LayerMask::Everything);
};

}  // namespace Engine
