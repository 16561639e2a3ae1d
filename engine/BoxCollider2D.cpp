/*
 * Places a box in the xy plane from its object's 3D transform and answers corner, point and ray
 * queries on it. Each query builds a new Frame through WorldFrame, so moves of the object show at
 * once and nothing is cached. Raycast leans on OverlapPoint for rays that start inside.
 */
#include "engine/BoxCollider2D.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "engine/Transform.h"

namespace Engine {

namespace {
// Atomic, so colliders built on different threads still get distinct indices.
std::atomic<uint64_t> nextCreationIndex{0};

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
}  // namespace

BoxCollider2D::BoxCollider2D() : creationIndex_(nextCreationIndex++) {}

BoxCollider2D::Frame BoxCollider2D::WorldFrame() const {
  const Transform& t = transform();
  Frame f;
  f.center = t.TransformPoint(Vector3(offset));
  // The rotation about z, read from where the local x axis points in the xy plane.
  Vector3 right = t.rotation() * Vector3::right();
  // When the x axis points straight along z it has no direction in the plane, and the angle falls
  // back to 0.
  float angle = std::hypot(right.x, right.y) > Mathf::Epsilon ? std::atan2(right.y, right.x) : 0.0f;
  f.axisX = {std::cos(angle), std::sin(angle)};
  f.axisY = {-f.axisX.y, f.axisX.x};
  Vector3 scale = t.lossyScale();
  f.half = {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
  return f;
}

Vector2 BoxCollider2D::worldCenter() const { return WorldFrame().center; }

std::array<Vector2, 4> BoxCollider2D::WorldCorners() const {
  Frame f = WorldFrame();
  Vector2 ex = f.axisX * f.half.x, ey = f.axisY * f.half.y;
  // Counter-clockwise in the box's own frame, starting at its minimum corner.
  return {f.center - ex - ey, f.center + ex - ey, f.center + ex + ey, f.center - ex + ey};
}

bool BoxCollider2D::OverlapPoint(Vector2 point) const {
  Frame f = WorldFrame();
  Vector2 d = point - f.center;
  return std::fabs(Dot(d, f.axisX)) <= f.half.x && std::fabs(Dot(d, f.axisY)) <= f.half.y;
}

std::optional<BoxCollider2D::Hit> BoxCollider2D::Raycast(Vector2 origin, Vector2 direction, float maxDistance) const {
  Frame f = WorldFrame();
  Vector2 rel = origin - f.center;
  const Vector2 axes[2] = {f.axisX, f.axisY};
  const float half[2] = {f.half.x, f.half.y};
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  Vector2 enterNormal;
  for (int i = 0; i < 2; ++i) {
    float o = Dot(rel, axes[i]);
    float d = Dot(direction, axes[i]);
    if (std::fabs(d) < Mathf::Epsilon) {
      if (std::fabs(o) > half[i]) return std::nullopt;  // parallel to this pair of edges and outside them
      continue;
    }
    float t1 = (-half[i] - o) / d;
    // With half size 2, origin 5 and direction -1, t1 is 7 and t2 is 3. The swap makes 3 the
    // entry, and the normal is the positive axis, facing the origin.
    float t2 = (half[i] - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tEnter) {
      tEnter = t1;
      enterNormal = d > 0 ? -axes[i] : axes[i];
    }
    tExit = std::min(tExit, t2);
  }
  if (tExit < tEnter || tExit < 0) return std::nullopt;
  // A zero direction skips both axes and leaves tEnter at minus infinity, so it arrives here as
  // well. maxDistance plays no part in this branch.
  if (tEnter <= 0) {
    // Starting inside (or a zero-length query at a point inside) counts as a hit right there.
    if (!OverlapPoint(origin)) return std::nullopt;
    return Hit{0, -direction};
  }
  if (tEnter > maxDistance) return std::nullopt;
  return Hit{tEnter, enterNormal};
}

}  // namespace Engine
