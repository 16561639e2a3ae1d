#pragma once
// Wraps one element of a screen layout: its rectangle (when it has one), the element itself,
// whose visibility this switches, and its place in the layout.

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"

namespace NetWorkPayC {

class BaseCell {
 public:
  // Makes the element visible.
  explicit BaseCell(Engine::GameObject& element);
  virtual ~BaseCell() = default;
  BaseCell(const BaseCell&) = delete;
  BaseCell& operator=(const BaseCell&) = delete;

  Engine::Ref<Engine::RectTransform> rectTransform;
  Engine::Ref<Engine::GameObject> elementObject;
  Engine::Ref<Engine::Transform> transform;

  // False once the element is gone.
  bool activeSelf() const;
  // Changes the visibility only when it differs.
  void SetActiveSelf(bool active);
};

}  // namespace NetWorkPayC
