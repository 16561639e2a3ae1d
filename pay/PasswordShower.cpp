/*
 * Switches a password field between readable and masked text. Both constructors lead to Wire,
 * which finds the input and the two buttons and subscribes the clicks; each handler then swaps the
 * buttons and changes the content type.
 */
#include "pay/PasswordShower.h"

#include "pay/NoticeInputField.h"

namespace NetWorkPayC {

namespace {
Engine::Button* ButtonAt(Engine::GameObject& element, const char* name) {
  Engine::Transform* t = element.transform().Find(name);
  return t ? t->gameObject().GetComponent<Engine::Button>() : nullptr;
}
void SetShown(Engine::Button* b, bool shown) {
  if (b) b->gameObject().SetActive(shown);
}
}  // namespace

PasswordShower::PasswordShower(Engine::GameObject& element) { Wire(element); }

PasswordShower::PasswordShower(NoticeInputField& field) {
  if (Engine::GameObject* element = field.elementObject.get()) Wire(*element);
}

void PasswordShower::Wire(Engine::GameObject& element) {
  inputField = element.GetComponent<Engine::InputField>();
  showButton = ButtonAt(element, "OnShowPSW");
  hideButton = ButtonAt(element, "OnHidePSW");
  // The handlers capture this, so the object must stay where it is while subscribed, in keeping
  // with its deleted copy operations.
  if (auto* b = showButton.get()) showSub_ = b->onClick.Subscribe([this] { OnShowPSW(); });
  if (auto* b = hideButton.get()) hideSub_ = b->onClick.Subscribe([this] { OnHidePSW(); });
}

void PasswordShower::OnShowPSW() {
  SetShown(showButton.get(), false);
  SetShown(hideButton.get(), true);
  if (auto* f = inputField.get()) {
    f->contentType = Engine::InputField::ContentType::Standard;
    f->SetTextWithoutNotify(f->text());  // redraws what the field shows
  }
}

void PasswordShower::OnHidePSW() {
  SetShown(showButton.get(), true);
  SetShown(hideButton.get(), false);
  if (auto* f = inputField.get()) {
    f->contentType = Engine::InputField::ContentType::Password;
    // Writes the same text back to refresh the display, without the change event, so a
    // NoticeInputField on this widget keeps its notice.
    f->SetTextWithoutNotify(f->text());
  }
}

}  // namespace NetWorkPayC
