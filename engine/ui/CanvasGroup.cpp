/*
 * Answers what the canvas groups around an object add up to, by folding each enabled group's value
 * into a neutral start (1 or true), which is also the result when there are no groups.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/GameObject.h"

namespace Engine {

namespace {
// Walks the groups from the object up until one ignores its parents.
template <class F>
void ForGroups(const GameObject& obj, F&& f) {
  for (const Transform* t = &obj.transform(); t; t = t->parent()) {
    for (auto* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled) continue;
      f(*g);
      // Tested after f, so the stopping group still counts itself; a disabled one never gets here
      // and cannot stop the walk.
      if (g->ignoreParentGroups) return;
    }
  }
}
}  // namespace

float CanvasGroup::AlphaAt(const GameObject& obj) {
  float a = 1;
  ForGroups(obj, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool CanvasGroup::InteractableAt(const GameObject& obj) {
  bool on = true;
  ForGroups(obj, [&](const CanvasGroup& g) { on = on && g.interactable; });
  return on;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& obj) {
  bool on = true;
  ForGroups(obj, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

}  // namespace Engine
