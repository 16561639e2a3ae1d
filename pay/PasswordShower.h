#pragma once
// Show and hide buttons for a password field: "OnShowPSW" reveals the text, "OnHidePSW" masks it
// again. Both buttons are children of the field's element.

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace NetWorkPayC {

class NoticeInputField;

class PasswordShower {
 public:
  explicit PasswordShower(Engine::GameObject& element);
  explicit PasswordShower(NoticeInputField& field);
  PasswordShower(const PasswordShower&) = delete;
  PasswordShower& operator=(const PasswordShower&) = delete;

  Engine::Ref<Engine::InputField> inputField;
  Engine::Ref<Engine::Button> showButton;
  Engine::Ref<Engine::Button> hideButton;

  void OnShowPSW();
  void OnHidePSW();

 private:
  void Wire(Engine::GameObject& element);
  Engine::Subscription showSub_, hideSub_;
};

}  // namespace NetWorkPayC
