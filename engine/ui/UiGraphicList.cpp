/*
 * Builds the flat drawing list by walking down from each enabled root canvas. Walk() passes alpha,
 * raycast blocking and clip by value, so what a group or mask changes reaches its own object and
 * its descendants but not its siblings. The list is rebuilt from nothing on each call, and its
 * pointers are plain ones that own nothing.
 */
#include "engine/ui/UiGraphicList.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

// No clip yet means b alone. Rectangles that do not meet give zero width or height, never a
// negative one, so an empty clip stays distinct from no clip.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  float x1 = std::min(a->x + a->width, b.x + b.width), y1 = std::min(a->y + a->height, b.y + b.height);
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void Walk(Transform& t, Canvas* canvas, float alpha, bool blocks, std::optional<Rect> clip,
          std::vector<UiGraphicItem>& out) {
  GameObject& obj = t.gameObject();
  if (!obj.activeInHierarchy()) return;
  // One pass over the components, by the kinds their constructors marked (no casts): groups
  // first, as they fade the graphics beside them.
  const auto& components = obj.components();
  bool hasGraphic = false, maskSeen = false, masked = false;
  for (const auto& c : components) {
    if (c->destroyed()) continue;
    if (c->IsKind(Component::kGraphic)) hasGraphic = true;
    // The first live mask found decides; if it is disabled, a second one on the object is not
    // consulted.
    if (c->IsKind(Component::kRectMask) && !maskSeen) maskSeen = true, masked = c->enabled;
    if (!c->IsKind(Component::kCanvasGroup) || !c->enabled) continue;
    auto* g = static_cast<CanvasGroup*>(c.get());
    if (g->ignoreParentGroups) {
      alpha = g->alpha;
      blocks = g->blocksRaycasts;
    } else {
      alpha *= g->alpha;
      blocks = blocks && g->blocksRaycasts;
    }
  }
  if (hasGraphic)
    for (const auto& c : components)
      if (c->IsKind(Component::kGraphic) && c->enabled && !c->destroyed())
        out.push_back({static_cast<Graphic*>(c.get()), canvas, alpha, blocks, clip});
  // Narrowed after this object's own graphics are listed, so the mask clips the children only.
  if (masked)
    if (auto* rt = dynamic_cast<RectTransform*>(&t)) clip = Intersect(clip, rt->ScreenRect());
  for (Transform* child : t.children()) Walk(*child, canvas, alpha, blocks, clip, out);
}

}  // namespace

void CollectUiGraphics(World& world, std::vector<UiGraphicItem>& out) {
  out.clear();
  std::vector<Canvas*> roots;
  world.ForEachObjectOfType<Canvas>([&roots](Canvas& c) {
    if (!c.enabled) return;
    Transform* p = c.transform().parent();
    if (p && p->gameObject().GetComponentInParent<Canvas>()) return;  // nested: drawn with its root
    roots.push_back(&c);
  });
  // Stable, so canvases with equal sorting order keep the order the world gave them.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : roots) Walk(c->transform(), c, 1.0f, true, std::nullopt, out);
}

}  // namespace Engine
