#pragma once
// The fields of a form in the order Tab takes them (Shift+Tab goes back, both wrap around). It
// sits on the form, above its fields.
// Return in a text field of the chain confirms the form on its last field, or on any field when
// `canSubmit` says every field is ready; anywhere else it moves on to the next field. Members
// that are inactive or not interactable are passed over.

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {

class GameObject;

class FocusChain : public Component {
 public:
  std::vector<Ref<GameObject>> members;
  std::function<bool()> canSubmit;
  std::function<void()> onSubmit;

  bool Contains(const GameObject* obj) const;
  // The member after (or before) `from` that can take the focus; the first (or last) one when
  // `from` is not a member; none when no member can.
  GameObject* Step(const GameObject* from, bool backwards) const;
  // Whether `obj` is the last member that is a text field.
  bool IsLastField(const GameObject* obj) const;

  // The chain `obj` belongs to, if an active one above it holds it.
  static FocusChain* Of(const GameObject* obj);
};

}  // namespace Engine
