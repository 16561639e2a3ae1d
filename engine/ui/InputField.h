#pragma once
// A one-line text box. A tap focuses it; typed characters pass the content type's rule and then
// the keystroke filter (onValidateInput: return the character to insert, possibly changed, or
// '\0' to drop it) and stop at the character limit. The caret and selection move by characters
// (not bytes), so non-ASCII text edits cleanly. Read-only fields focus and select but never change.
// Held editing keys (Backspace, Delete, the arrows) repeat after a short delay, timed here from
// the held state, so the backend feeds only the first press of a key. Ctrl+C, Ctrl+X and Ctrl+V
// copy, cut and paste through the clipboard; a paste is typed, so it passes the same filters.
// A tap on a focused field puts the caret under the pointer, and a drag from there selects.
// Every typed character is a change of its own (onValueChanged runs once per keystroke), however
// many arrive in one frame. The event system hands the field its keys and text in the order
// they came; a field in a world without one reads them itself.

#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Engine {

class Image;

class InputField : public Component, public PointerHandler, public Selectable {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Pin, Password };

  Ref<Text> textComponent;
  Ref<Text> placeholder;
  Ref<Image> caretImage;      // optional; a thin bar drawn at the caret while focused
  Ref<Image> selectionImage;  // optional; stretched over the selected characters
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // 0 = no limit
  bool readOnly = false;
  bool interactable = true;
  char asteriskChar = '*';
  // Unscaled seconds before a held editing key repeats, and between repeats.
  float repeatDelay = 0.5f;
  float repeatInterval = 0.05f;
  std::function<char(const std::string& text, int pos, char ch)> onValidateInput;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  Event<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  // Sets the text (cut at the character limit) and tells onValueChanged if it changed.
  void SetText(const std::string& utf8);
  void SetTextWithoutNotify(const std::string& utf8);
  // Number of characters (code points) in the text.
  int length() const;

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  bool IsInteractable() const;

  int caretPosition() const { return caret_; }
  void SetCaretPosition(int pos);
  int selectionAnchorPosition() const { return anchor_; }
  void SelectAll();
  bool hasSelection() const { return anchor_ != caret_; }

  // What the text component shows: the text, or asterisks for passwords.
  std::string DisplayText() const;

  // Types as if each character had been keyed (filters, limit, selection replacement), one
  // change at a time.
  void ProcessTyped(const std::string& utf8);
  // An editing key: Backspace, Delete, arrows, Home, End, Return, Escape; `shift` extends the
  // selection, `ctrl` with A selects everything, with C copies, X cuts and V pastes, and with the
  // arrows, Backspace and Delete goes or deletes a word at a time.
  void ProcessKey(Key key, bool shift, bool ctrl);
  // A key that went down while the field has the focus: the edit, and the repeat of the keys
  // that repeat while held. False when the key is not one of the field's.
  bool OnKeyDown(Key key, bool shift, bool ctrl);
  static bool IsEditingKey(Key key, bool ctrl);
  // The start of the word before `pos` and the end of the word after it (words part at spaces).
  int WordStartBefore(int pos) const;
  int WordEndAfter(int pos) const;
  // The selected text ("" without a selection).
  std::string SelectedText() const;
  // The character index nearest to a screen point's x (for the caret under the pointer).
  int CaretIndexAt(Vector2 screen) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  bool WantsDrag() const override { return focused_; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData&) override;
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool IsSelectable() const override { return IsInteractable() && isActiveAndEnabled(); }
  Rect FocusRect() const override;

 private:
  bool Accept(char32_t& ch, int pos) const;
  void ReplaceSelection(const std::u32string& with);
  void Commit(bool notify);
  void RefreshView();
  void Repeat(const InputState& in, bool shift, bool ctrl);

  std::string text_;
  std::u32string chars_;
  int caret_ = 0;
  int anchor_ = 0;
  bool focused_ = false;
  float blink_ = 0;
  int focusFrame_ = -1;
  Key repeatKey_ = Key::None;
  float repeatLeft_ = 0;
  int repeatArmedFrame_ = -1;
};

}  // namespace Engine
