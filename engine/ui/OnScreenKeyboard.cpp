/*
 * Turns button clicks into edits of one target text field. Awake connects the buttons, Open picks
 * the field and shows the panel, and Type and Backspace pass their edits to the field's own
 * ProcessTyped and ProcessKey. Close hides the panel and hands the focus back, while Update
 * refreshes the preview and shuts the panel when the field is gone.
 */
#include "engine/ui/OnScreenKeyboard.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusChain.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {
bool IsLowerLetter(const std::string& s) { return s.size() == 1 && s[0] >= 'a' && s[0] <= 'z'; }
}  // namespace

OnScreenKeyboard* OnScreenKeyboard::In(World& w) { return w.FindObjectOfType<OnScreenKeyboard>(true); }

void OnScreenKeyboard::Awake() {
  // The listeners hold this reference instead of `this`, so a click after the keyboard is
  // destroyed does nothing.
  Ref<OnScreenKeyboard> me(this);
  for (size_t i = 0; i < keys.size() && i < characters.size(); ++i)
    if (Button* b = keys[i].get())
      b->onClick.AddListener([me, ch = characters[i]] {
        if (auto* k = me.get()) k->Type(ch);
      });
  auto wire = [&](Button* b, void (OnScreenKeyboard::*fn)()) {
    if (b)
      b->onClick.AddListener([me, fn] {
        if (auto* k = me.get()) (k->*fn)();
      });
  };
  wire(shift.get(), &OnScreenKeyboard::ToggleShift);
  wire(backspace.get(), &OnScreenKeyboard::Backspace);
  if (Button* b = done.get())
    b->onClick.AddListener([me] {
      if (auto* k = me.get()) k->Close(true);
    });
  if (Button* b = close.get()) {
    b->answersBack = true;
    b->onClick.AddListener([me] {
      if (auto* k = me.get()) k->Close(false);
    });
  }
  Relabel();
  // Open sets open_ before it activates the object, so a panel whose Awake runs during that
  // activation stays visible.
  if (!open_) gameObject().SetActive(false);
}

void OnScreenKeyboard::OnDestroy() {
  for (auto& k : keys)
    if (Button* b = k.get()) b->onClick.RemoveAllListeners();
}

InputField* OnScreenKeyboard::target() const { return target_.get(); }

void OnScreenKeyboard::Open(InputField& field) {
  target_ = field;
  open_ = true;
  gameObject().SetActive(true);
  // Fills the preview at once instead of leaving the previous field's text until the next frame.
  Update();
  // The focus goes to the keys; the field keeps its text and takes what they type.
  if (auto* es = EventSystem::current()) {
    Button* first = keys.empty() ? nullptr : keys.front().get();
    es->ShowFocusOn(first ? &first->gameObject() : nullptr);
  }
}

void OnScreenKeyboard::Close(bool moveOn) {
  if (!open_) return;
  open_ = false;
  gameObject().SetActive(false);
  // Fetched before the reset, because the focus still has to go to this field or the one after it.
  InputField* field = target_.get();
  target_.reset();
  EventSystem* es = EventSystem::current();
  if (!es || !field) return;
  GameObject* next = &field->gameObject();
  if (moveOn)
    if (FocusChain* chain = FocusChain::Of(next))
      if (GameObject* after = chain->Step(next, false)) next = after;
  es->ShowFocusOn(next);
}

std::string OnScreenKeyboard::Shown(const std::string& ch) const {
  if (upper_ && IsLowerLetter(ch)) return std::string(1, static_cast<char>(ch[0] - 'a' + 'A'));
  return ch;
}

void OnScreenKeyboard::Type(const std::string& ch) {
  InputField* field = target_.get();
  if (!open_ || !field || !field->IsInteractable()) return;
  // Drops any selection and moves to the end, so keys always append. The field needs no focus for
  // this, only to be interactable.
  field->SetCaretPosition(field->length());
  field->ProcessTyped(Shown(ch));
}

void OnScreenKeyboard::Backspace() {
  InputField* field = target_.get();
  if (!open_ || !field || !field->IsInteractable()) return;
  field->SetCaretPosition(field->length());
  field->ProcessKey(Key::Backspace, false, false);
}

void OnScreenKeyboard::ToggleShift() {
  // The case holds until the next press; typing a letter does not reset it.
  upper_ = !upper_;
  Relabel();
}

// Labels use the same Shown as Type, so a key shows the character it will type.
void OnScreenKeyboard::Relabel() {
  // Only the letters change with the shift key; the other keys keep the labels they were given.
  for (size_t i = 0; i < keys.size() && i < characters.size(); ++i)
    if (Button* b = keys[i].get(); b && IsLowerLetter(characters[i]))
      if (auto* label = b->gameObject().GetComponentInChildren<Text>()) label->text = Shown(characters[i]);
}

void OnScreenKeyboard::Update() {
  if (!open_) return;
  InputField* field = target_.get();
  // The form went away under it (paid, closed): nothing is left to type into.
  if (!field || !field->gameObject().activeInHierarchy()) {
    // Unlike Close, this leaves the focus alone, as there is no usable field to return it to.
    open_ = false;
    target_.reset();
    gameObject().SetActive(false);
    return;
  }
  // DisplayText keeps a password masked here too, and copying it each frame picks up changes made
  // by listeners.
  if (Text* p = preview.get()) p->text = field->DisplayText();
}

}  // namespace Engine
