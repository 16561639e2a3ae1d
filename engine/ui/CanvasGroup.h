#pragma once
// Fades and locks a UI subtree. Nested groups multiply their alpha and combine their flags
// (a child cannot be interactable inside a non-interactable group) unless a group ignores the
// ones above it.

#include "engine/Component.h"

namespace Engine {

class GameObject;

class CanvasGroup : public Component {
 public:
  CanvasGroup() { MarkKind(kCanvasGroup); }
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Combined over every group on the object and above it.
  static float AlphaAt(const GameObject& obj);
  static bool InteractableAt(const GameObject& obj);
  static bool BlocksRaycastsAt(const GameObject& obj);
};

}  // namespace Engine
