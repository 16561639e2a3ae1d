#pragma once
// 2D queries against the BoxCollider2D hit areas of the current World. A collider counts when it
// is enabled, its object is active in the hierarchy and the object's layer bit is in the mask.
//
// When several colliders qualify (overlapping areas, or a ray starting inside more than one),
// the one drawn on top wins: the higher sortingOrder of an enabled SpriteRenderer on the
// collider's own object (an object without one counts as order 0); on equal order, the collider
// created last wins, as it would be the one drawn last.

#include <limits>
#include <vector>

#include "engine/BoxCollider2D.h"
#include "engine/LayerMask.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace Engine {

struct RaycastHit2D {
  Ref<BoxCollider2D> collider;
  Ref<Transform> transform;  // the collider's object
  Vector2 point;
  Vector2 normal;
  float distance = 0;
  // A hit only when it names a live collider.
  explicit operator bool() const { return static_cast<bool>(collider); }
};

class Physics2D {
 public:
  // The top-most collider under a world point, or none.
  static BoxCollider2D* OverlapPoint(Vector2 point, int layerMask = LayerMask::Everything);
  // Every collider under the point, the top-most first.
  static std::vector<BoxCollider2D*> OverlapPointAll(Vector2 point, int layerMask = LayerMask::Everything);
  // The nearest collider along the ray within `distance`. A zero distance or a zero direction is
  // the point query "what is under the pointer": a hit at the origin, with distance 0.
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                              float distance = std::numeric_limits<float>::infinity(),
                              int layerMask = LayerMask::Everything);

  // True when `a` is drawn over `b` under the rule above.
  static bool DrawnAbove(const BoxCollider2D& a, const BoxCollider2D& b);
};

}  // namespace Engine
