/*
 * Steps the focus through a form's ordered members, wrapping at the ends, and finds the form's
 * last text field. Both searches pass over null and inactive members at each call.
 */
#include "engine/ui/FocusChain.h"

#include "engine/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace Engine {

namespace {
bool CanTakeFocus(const GameObject* obj) {
  if (!obj || !obj->activeInHierarchy()) return false;
  for (auto* s : obj->GetComponents<Selectable>())
    if (s->IsSelectable()) return true;
  return false;
}
}  // namespace

bool FocusChain::Contains(const GameObject* obj) const {
  for (const auto& m : members)
    if (obj && m.get() == obj) return true;
  return false;
}

GameObject* FocusChain::Step(const GameObject* from, bool backwards) const {
  const int n = static_cast<int>(members.size());
  if (n == 0) return nullptr;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (from && members[static_cast<size_t>(i)].get() == from) at = i;
  int dir = backwards ? -1 : 1;
  // Without a match the walk starts one step outside: with n 3, forwards goes from 2 to 0,
  // backwards from 0 to 2.
  int start = at >= 0 ? at : (backwards ? 0 : n - 1);
  // Runs to n, since the start itself is a candidate when `from` is not a member.
  for (int k = 1; k <= n; ++k) {
    GameObject* m = members[static_cast<size_t>(((start + dir * k) % n + n) % n)].get();
    if (m != from && CanTakeFocus(m)) return m;
  }
  return nullptr;
}

bool FocusChain::IsLastField(const GameObject* obj) const {
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    GameObject* m = it->get();
    // A button after the fields does not count, so the field before it is still last.
    if (!m || !m->activeInHierarchy() || !m->GetComponent<InputField>()) continue;
    return m == obj;
  }
  return false;
}

// The nearest enabled chain that lists `obj` wins.
FocusChain* FocusChain::Of(const GameObject* obj) {
  // The chain sits on the form, above its fields.
  for (const Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent())
    for (FocusChain* c : t->gameObject().GetComponents<FocusChain>())
      if (c->isActiveAndEnabled() && c->Contains(obj)) return c;
  return nullptr;
}

}  // namespace Engine
