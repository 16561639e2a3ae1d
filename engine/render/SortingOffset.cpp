/*
 * Walks from a transform up to the root, summing the offsets; disabled SortingOffset components
 * add nothing.
 */
#include "engine/render/SortingOffset.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace Engine {

int SortingOffset::Of(const Transform& t) {
  int sum = 0;
  for (const Transform* at = &t; at; at = at->parent())
    if (auto* o = at->gameObject().GetComponent<SortingOffset>(); o && o->enabled) sum += o->offset;
  return sum;
}

}  // namespace Engine
