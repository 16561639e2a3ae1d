/*
 * Answers 3D ray and sphere queries by filtering the current world's colliders afresh on each
 * call, then asking each remaining one for its own geometry test. Without a current world there
 * are no candidates, so queries find nothing.
 */
#include "engine/Physics.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace Engine {

namespace {
std::vector<Collider*> Candidates(int layerMask) {
  std::vector<Collider*> out;
  World* w = World::Current();
  if (!w) return out;
  for (Collider* c : w->FindObjectsOfType<Collider>())
    if (c->enabled && LayerMask::Contains(layerMask, c->gameObject().layer)) out.push_back(c);
  return out;
}
}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
  float length = ray.direction.magnitude();
  // The negated comparisons also reject NaN, which would pass a plain "less than" test. An
  // infinite maxDistance is allowed.
  if (!(length > Mathf::Epsilon) || !std::isfinite(length) || !(maxDistance >= 0)) return false;
  Ray unit{ray.origin, ray.direction / length};
  bool found = false;
  RaycastHit best;
  for (Collider* c : Candidates(layerMask)) {
    RaycastHit h;
    // Once something is hit, its distance becomes the limit for the rest. The strict comparison
    // below leaves a tie with the earlier candidate.
    if (!c->Raycast(unit, found ? best.distance : maxDistance, h)) continue;
    if (found && !(h.distance < best.distance)) continue;
    h.collider = Ref<Collider>(c);
    h.transform = Ref<Transform>(c->transform());
    best = h;
    found = true;
  }
  hit = found ? best : RaycastHit{};
  return found;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
  RaycastHit ignored;
  return Raycast(ray, ignored, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask) {
  std::vector<Collider*> out;
  if (!(radius >= 0)) return out;
  for (Collider* c : Candidates(layerMask))
    if (c->IntersectsSphere(center, radius)) out.push_back(c);
  return out;
}

}  // namespace Engine
