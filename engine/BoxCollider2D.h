#pragma once
// A rectangular 2D hit area: `size` world units (before scaling) around `offset` in the object's
// local frame. It follows the object's world position, its rotation about z and its scale
// (negative scale mirrors but never shrinks the area). Only enabled colliders on active objects
// take part in the Physics2D queries.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class BoxCollider2D : public Component {
 public:
  BoxCollider2D();

  Vector2 offset;
  Vector2 size{1, 1};

  // The rectangle's centre in world space.
  Vector2 worldCenter() const;
  // Corners in world space, counter-clockwise from the local bottom left.
  std::array<Vector2, 4> WorldCorners() const;

  // Whether the world point lies inside or on the edge (ignores enabled/active; Physics2D checks those).
  bool OverlapPoint(Vector2 point) const;

  struct Hit {
    float distance;  // along the unit direction; 0 when the origin is inside
    Vector2 normal;  // of the edge hit, pointing back at the ray; -direction for an inside start
  };
  // The first contact of a ray with a unit `direction`, within maxDistance.
  std::optional<Hit> Raycast(Vector2 origin, Vector2 direction, float maxDistance) const;

  // Grows with every collider made in the process; the later one wins ties between hits.
  uint64_t creationIndex() const { return creationIndex_; }

 private:
  struct Frame {
    Vector2 center, axisX, axisY, half;
  };
  Frame WorldFrame() const;
  uint64_t creationIndex_;
};

}  // namespace Engine
