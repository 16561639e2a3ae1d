/*
 * Answers 2D point and ray queries over the current world's filtered box colliders, settling
 * overlaps with one shared ordering. DrawnAbove() compares sorting orders first and creation
 * indices second, and the point queries and the ray's tie-break all go through it, so they agree
 * on what is on top.
 */
#include "engine/Physics2D.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/SpriteRenderer.h"

namespace Engine {

namespace {

std::vector<BoxCollider2D*> Candidates(int layerMask) {
  std::vector<BoxCollider2D*> out;
  World* w = World::Current();
  if (!w) return out;
  for (BoxCollider2D* c : w->FindObjectsOfType<BoxCollider2D>())
    if (c->enabled && LayerMask::Contains(layerMask, c->gameObject().layer)) out.push_back(c);
  return out;
}

int DrawOrder(const BoxCollider2D& c) {
  // INT_MIN marks "no enabled renderer yet". Starting from 0 would hide negative orders: a lone
  // renderer at -5 must yield -5, not 0.
  int order = INT_MIN;
  for (SpriteRenderer* r : c.gameObject().GetComponents<SpriteRenderer>())
    if (r->enabled) order = std::max(order, r->sortingOrder);
  return order == INT_MIN ? 0 : order;
}

RaycastHit2D MakeHit(BoxCollider2D& c, Vector2 point, Vector2 normal, float distance) {
  RaycastHit2D hit;
  hit.collider = Ref<BoxCollider2D>(c);
  hit.transform = Ref<Transform>(c.transform());
  hit.point = point;
  hit.normal = normal;
  hit.distance = distance;
  return hit;
}

}  // namespace

bool Physics2D::DrawnAbove(const BoxCollider2D& a, const BoxCollider2D& b) {
  int oa = DrawOrder(a), ob = DrawOrder(b);
  // The comparison must stay strict, with a collider never above itself, because std::stable_sort
  // relies on that.
  if (oa != ob) return oa > ob;
  return a.creationIndex() > b.creationIndex();
}

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
  std::vector<BoxCollider2D*> out;
  for (BoxCollider2D* c : Candidates(layerMask))
    if (c->OverlapPoint(point)) out.push_back(c);
  std::stable_sort(out.begin(), out.end(),
                   [](const BoxCollider2D* a, const BoxCollider2D* b) { return DrawnAbove(*a, *b); });
  return out;
}

BoxCollider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
  BoxCollider2D* best = nullptr;
  // One pass keeps the top-most match, giving the same collider as the front of OverlapPointAll()
  // without building and sorting a list.
  for (BoxCollider2D* c : Candidates(layerMask))
    if (c->OverlapPoint(point) && (!best || DrawnAbove(*c, *best))) best = c;
  return best;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  float length = direction.magnitude();
  // Written as !(distance > 0) so that NaN enters this branch too. Negative and NaN distances then
  // return no hit, while a zero distance or an unusable direction becomes a point query.
  if (!(distance > 0) || length < Mathf::Epsilon || !std::isfinite(length)) {
    if (std::isnan(distance) || distance < 0) return {};
    BoxCollider2D* c = OverlapPoint(origin, layerMask);
    return c ? MakeHit(*c, origin, {}, 0) : RaycastHit2D{};
  }
  Vector2 dir = direction / length;
  BoxCollider2D* best = nullptr;
  BoxCollider2D::Hit bestHit{0, {}};
  for (BoxCollider2D* c : Candidates(layerMask)) {
    // dir has unit length, so h->distance is in world units whatever length the caller's direction
    // had.
    auto h = c->Raycast(origin, dir, distance);
    if (!h) continue;
    // Equal distances (several areas holding the origin, or touching edges) go to the top-most.
    if (!best || h->distance < bestHit.distance || (h->distance == bestHit.distance && DrawnAbove(*c, *best))) {
      best = c;
      bestHit = *h;
    }
  }
  if (!best) return {};
  // From origin (0, 0) with direction (0, 5), a hit at distance 3 gives the point (0, 3).
  return MakeHit(*best, origin + dir * bestHit.distance, bestHit.normal, bestHit.distance);
}

}  // namespace Engine
