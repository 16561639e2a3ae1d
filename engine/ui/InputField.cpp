/*
 * Edits one line of text held in two forms: chars_ as code points, which caret_ and anchor_ index,
 * and text_ as the UTF-8 copy that callers and events receive. Keys go through OnKeyDown to
 * ProcessKey, characters through ProcessTyped; both edit chars_ with ReplaceSelection, then
 * re-encode text_, redraw and notify, in that order. Presses and drags set the caret and anchor by
 * measuring the shown text. Update drops the focus of a field that is no longer interactable, runs
 * key repeat and, without an event system, reads the frame's input. RefreshView copies the state
 * to the widgets, so it has to follow each change.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Clipboard.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

// Reads UTF-8 into code points: the lead byte gives the sequence length and the top bits, and each
// continuation byte adds six more. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 makes U+00E9.
// Malformed bytes are dropped without a replacement character.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int n;
    if (c < 0x80)
      cp = c, n = 1;
    else if ((c >> 5) == 6)
      cp = c & 0x1F, n = 2;
    else if ((c >> 4) == 14)
      cp = c & 0x0F, n = 3;
    else if ((c >> 3) == 30)
      cp = c & 0x07, n = 4;
    else {
      ++i;
      continue;
    }  // a stray continuation byte: skip it
    // A sequence cut off by the end of the string ends the decoding; the loop below would
    // otherwise read past the end.
    if (i + n > s.size()) break;
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // After a bad sequence only its lead byte is skipped, so a valid character starting inside the
    // expected length is still read.
    i += ok ? n : 1;
    if (ok) out.push_back(cp);
  }
  return out;
}

// Chooses the UTF-8 length by range. U+20AC is below 0x10000 and takes three bytes: 0xE0 | 2, 0x80
// | 2 and 0x80 | 0x2C, which is E2 82 AC.
std::string Encode(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

int InputField::length() const { return static_cast<int>(chars_.size()); }

bool InputField::IsInteractable() const { return interactable && enabled && CanvasGroup::InteractableAt(gameObject()); }

void InputField::SetTextWithoutNotify(const std::string& utf8) {
  chars_ = Decode(utf8);
  if (characterLimit > 0 && length() > characterLimit) chars_.resize(static_cast<size_t>(characterLimit));
  // Encoded back from the cut chars_, not copied from the argument, so both forms agree even after
  // malformed or overlong input.
  text_ = Encode(chars_);
  // A shorter text must not leave the caret or anchor beyond its end, because both are used as
  // offsets into chars_.
  caret_ = std::min(caret_, length());
  anchor_ = std::min(anchor_, length());
  RefreshView();
}

void InputField::SetText(const std::string& utf8) {
  std::string before = text_;
  SetTextWithoutNotify(utf8);
  // Compared after the cut, so a text that differs only beyond the character limit raises no
  // event.
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::SetCaretPosition(int pos) {
  caret_ = anchor_ = std::clamp(pos, 0, length());
  RefreshView();
}

void InputField::SelectAll() {
  anchor_ = 0;
  caret_ = length();
  RefreshView();
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  // Only gaining the focus moves the caret to the end. A field that is already focused keeps the
  // caret and selection that a press has just set.
  if (!focused_) {
    focused_ = true;
    world().input().SetTextFocus(true);
    caret_ = anchor_ = length();
    blink_ = 0;
    focusFrame_ = Time::frameCount();
  }
  if (auto* es = EventSystem::current(); es && es->selectedGameObject() != &gameObject())
    es->SetSelectedGameObject(&gameObject());
  RefreshView();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before anything else is told, so a nested call returns at once and onEndEdit runs once
  // per loss of focus.
  focused_ = false;
  world().input().SetTextFocus(false);
  repeatKey_ = Key::None;
  anchor_ = caret_;
  if (auto* es = EventSystem::current(); es && es->selectedGameObject() == &gameObject())
    es->SetSelectedGameObject(nullptr);
  RefreshView();
  onEndEdit.Invoke(text_);
}

std::string InputField::DisplayText() const {
  // One mask character per code point, not per byte, so that caret positions in the masked text
  // match those in chars_.
  if (contentType == ContentType::Password) return std::string(chars_.size(), asteriskChar);
  return text_;
}

// Decides whether `ch` may be inserted at `pos`, the start of the selection, and may replace it
// with what the filter returns. Control characters are refused for every content type.
bool InputField::Accept(char32_t& ch, int pos) const {
  if (ch < 0x20 || ch == 0x7F) return false;
  switch (contentType) {
    case ContentType::IntegerNumber:
      if (ch == '-') {
        // A minus is allowed only at the front. If the text already starts with one, a selection
        // is needed, which from position 0 covers the old minus: in "-5" a second minus is refused
        // at caret 0 but accepted with everything selected.
        if (pos != 0 || (!chars_.empty() && chars_[0] == '-' && anchor_ == caret_)) return false;
      } else if (!IsDigit(ch)) {
        return false;
      }
      break;
    case ContentType::DecimalNumber:
      if (ch == '-') {
        if (pos != 0 || (!chars_.empty() && chars_[0] == '-' && anchor_ == caret_)) return false;
      } else if (ch == '.') {
        if (chars_.find(U'.') != std::u32string::npos) return false;
      } else if (!IsDigit(ch)) {
        return false;
      }
      break;
    case ContentType::Pin:
      if (!IsDigit(ch)) return false;
      break;
    case ContentType::Alphanumeric:
      if (!IsDigit(ch) && !IsLetter(ch)) return false;
      break;
    case ContentType::Standard:
    case ContentType::Password:
      break;
  }
  if (onValidateInput) {
    // The filter speaks single characters; text beyond ASCII cannot pass a filter it cannot see.
    if (ch > 0x7F) return false;
    char out = onValidateInput(text_, pos, static_cast<char>(ch));
    if (out == '\0') return false;
    // Going through unsigned char keeps a returned value above 0x7F from being sign-extended into
    // a huge code point where char is signed.
    ch = static_cast<unsigned char>(out);
    if (ch < 0x20 || ch == 0x7F) return false;
  }
  return true;
}

// Replaces the characters between anchor and caret, in whichever order they lie, and puts both
// after the insert. In "abcd" with anchor 3 and caret 1, inserting "X" gives "aXd" with the caret
// at 2. Without a selection it simply inserts. text_ is stale until the caller encodes it again.
void InputField::ReplaceSelection(const std::u32string& with) {
  int lo = std::min(anchor_, caret_), hi = std::max(anchor_, caret_);
  chars_.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), with);
  caret_ = anchor_ = lo + static_cast<int>(with.size());
}

void InputField::Commit(bool notify) {
  std::string before = text_;
  text_ = Encode(chars_);
  RefreshView();
  if (notify && text_ != before) onValueChanged.Invoke(text_);
}

void InputField::ProcessTyped(const std::string& utf8) {
  if (readOnly) return;
  // Listeners run inside the loop and may destroy this field; the reference lets the loop notice
  // that before it touches a member again.
  Ref<InputField> alive(this);
  for (char32_t ch : Decode(utf8)) {
    int selected = std::abs(caret_ - anchor_);
    // Selected characters are about to be replaced, so they don't count: with a limit of 5 and a
    // full field, two selected characters leave 3, and typing goes on.
    if (characterLimit > 0 && length() - selected >= characterLimit) break;
    int pos = std::min(anchor_, caret_);
    if (!Accept(ch, pos)) continue;
    ReplaceSelection(std::u32string(1, ch));
    std::string before = text_;
    text_ = Encode(chars_);
    RefreshView();
    // A keystroke is a change of its own: a formatter listening here sees each one, and the
    // next character lands in the text it left.
    if (text_ != before) onValueChanged.Invoke(text_);
    if (!alive || readOnly) return;
  }
  RefreshView();
}

void InputField::ProcessKey(Key key, bool shift, bool ctrl) {
  int n = length();
  // Without Shift the anchor follows the caret and the selection collapses; with Shift it stays
  // and the selection grows or shrinks.
  auto move = [&](int to) {
    caret_ = std::clamp(to, 0, n);
    if (!shift) anchor_ = caret_;
    RefreshView();
  };
  switch (key) {
    // A plain arrow over a selection goes to the selection's edge on that side instead of one step
    // from the caret.
    case Key::LeftArrow:
      if (ctrl)
        move(WordStartBefore(caret_));
      else if (!shift && hasSelection())
        move(std::min(anchor_, caret_));
      else
        move(caret_ - 1);
      break;
    case Key::RightArrow:
      if (ctrl)
        move(WordEndAfter(caret_));
      else if (!shift && hasSelection())
        move(std::max(anchor_, caret_));
      else
        move(caret_ + 1);
      break;
    case Key::Home:
      move(0);
      break;
    case Key::End:
      move(n);
      break;
    case Key::A:
      if (ctrl) SelectAll();
      break;
    case Key::C:
    case Key::X:
      // A password never leaves its field.
      if (!ctrl || !hasSelection() || contentType == ContentType::Password) break;
      Clipboard::SetText(SelectedText());
      if (key == Key::X && !readOnly) {
        ReplaceSelection({});
        Commit(true);
      }
      break;
    case Key::V:
      if (ctrl && !readOnly) ProcessTyped(Clipboard::GetText());
      break;
    case Key::Backspace:
    case Key::Delete:
      if (readOnly) break;
      // With nothing selected, the anchor is moved to select what the key should remove, so one
      // ReplaceSelection serves all cases. Ctrl+Backspace at the end of "foo bar" moves the anchor
      // to 4 and leaves "foo ". At the edge of the text nothing happens.
      if (!hasSelection()) {
        // With Ctrl a whole word goes, as in a desktop text field.
        if (key == Key::Backspace) {
          if (caret_ == 0) break;
          anchor_ = ctrl ? WordStartBefore(caret_) : caret_ - 1;
        } else {
          if (caret_ >= n) break;
          anchor_ = ctrl ? WordEndAfter(caret_) : caret_ + 1;
        }
      }
      ReplaceSelection({});
      Commit(true);
      break;
    case Key::Return:
      // Submit listeners run while the field still has the focus; onEndEdit follows from the
      // deactivation.
      onSubmit.Invoke(text_);
      DeactivateInputField();
      break;
    case Key::Escape:
      // Leaving with Escape keeps the edited text; nothing is restored.
      DeactivateInputField();
      break;
    default:
      break;
  }
}

// Skips spaces to the left first, then the word itself: from 9 in "foo bar  " it passes the two
// spaces to 7 and stops at 4.
int InputField::WordStartBefore(int pos) const {
  auto space = [this](int i) { return chars_[static_cast<size_t>(i)] == U' '; };
  int i = std::clamp(pos, 0, length());
  while (i > 0 && space(i - 1)) --i;
  while (i > 0 && !space(i - 1)) --i;
  return i;
}

// Skips spaces to the right, then the word: from 3 in "foo bar" it reaches 4 and then 7.
int InputField::WordEndAfter(int pos) const {
  auto space = [this](int i) { return chars_[static_cast<size_t>(i)] == U' '; };
  int n = length(), i = std::clamp(pos, 0, n);
  while (i < n && space(i)) ++i;
  while (i < n && !space(i)) ++i;
  return i;
}

std::string InputField::SelectedText() const {
  int lo = std::min(anchor_, caret_), hi = std::max(anchor_, caret_);
  return Encode(chars_.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo)));
}

// Turns the pointer's x into canvas units from the start of the text, then picks the prefix of the
// shown text whose width is nearest. With scale 2, a centred 80-unit text in a 200-unit box and a
// pointer 150 pixels in, x is 75 - 60 = 15. Without a text component the answer is the end of the
// text.
int InputField::CaretIndexAt(Vector2 screen) const {
  Text* t = textComponent.get();
  auto* trt = t ? t->rectTransform() : nullptr;
  if (!t || !trt) return length();
  float scale = std::max(1e-4f, trt->ScaleFactor());
  Rect r = trt->ScreenRect();
  std::string shown = DisplayText();
  float full = t->Measure(shown).x;
  float rw = trt->size().x;
  int h = static_cast<int>(t->alignment) % 3;
  float offset = h == 0 ? 0 : h == 1 ? (rw - full) / 2 : rw - full;
  float x = (screen.x - r.x) / scale - offset;
  std::u32string disp = Decode(shown);
  int best = 0;
  float bestDist = std::fabs(x);
  for (size_t i = 1; i <= disp.size(); ++i) {
    float d = std::fabs(x - t->Measure(Encode(disp.substr(0, i))).x);
    // The strict comparison keeps the earlier index on a tie: at x = 15, prefix widths 10 and 20
    // give index 1.
    if (d < bestDist) bestDist = d, best = static_cast<int>(i);
  }
  return best;
}

Rect InputField::FocusRect() const {
  auto* rt = dynamic_cast<const RectTransform*>(&transform());
  return rt ? rt->ScreenRect() : Rect{};
}

bool InputField::IsEditingKey(Key key, bool ctrl) {
  switch (key) {
    case Key::Backspace:
    case Key::Delete:
    case Key::LeftArrow:
    case Key::RightArrow:
    case Key::Home:
    case Key::End:
    case Key::Return:
    case Key::Escape:
      return true;
    case Key::A:
    case Key::C:
    case Key::X:
    case Key::V:
      // Without Ctrl these keys are ordinary letters, which reach the field as typed text.
      return ctrl;
    default:
      return false;
  }
}

bool InputField::OnKeyDown(Key key, bool shift, bool ctrl) {
  if (!focused_ || !IsEditingKey(key, ctrl)) return false;
  ProcessKey(key, shift, ctrl);
  bool repeats = key == Key::Backspace || key == Key::Delete || key == Key::LeftArrow || key == Key::RightArrow;
  // Checked after the edit, since a listener may have taken the focus away; a repeat must not be
  // armed for an unfocused field.
  if (repeats && focused_) {
    repeatKey_ = key;
    repeatLeft_ = repeatDelay;
    repeatArmedFrame_ = Time::frameCount();
  }
  return true;
}

void InputField::OnPointerDown(const PointerEventData& e) {
  // The event system has focused the field by now (unless it cannot take focus).
  if (!focused_) return;
  const InputState& in = world().input();
  bool shift = in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift);
  caret_ = CaretIndexAt(e.position);
  if (!shift) anchor_ = caret_;
  blink_ = 0;
  RefreshView();
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::OnBeginDrag(const PointerEventData& e) {
  if (!focused_) return;
  // The selection starts where the pointer went down, as it may have moved before the drag was
  // recognised.
  anchor_ = CaretIndexAt(e.pressPosition);
  caret_ = CaretIndexAt(e.position);
  RefreshView();
}

void InputField::OnDrag(const PointerEventData& e) {
  if (!focused_) return;
  caret_ = CaretIndexAt(e.position);
  RefreshView();
}

void InputField::Repeat(const InputState& in, bool shift, bool ctrl) {
  // The press itself was this frame: the delay starts counting with the next one.
  if (repeatKey_ == Key::None || repeatArmedFrame_ == Time::frameCount()) return;
  if (!in.GetKey(repeatKey_)) {
    repeatKey_ = Key::None;
    return;
  }
  repeatLeft_ -= Time::unscaledDeltaTime();
  // A slow frame repeats as often as the time it took allows, like a held key on a desktop.
  while (focused_ && repeatLeft_ <= 0) {
    ProcessKey(repeatKey_, shift, ctrl);
    // The lower bound lets the loop finish even with a zero or negative interval. With 0.01 s
    // left, a 0.12 s frame and an interval of 0.05, the counter goes -0.11, -0.06, -0.01, 0.04:
    // three repeats.
    repeatLeft_ += std::max(0.005f, repeatInterval);
  }
}

void InputField::Awake() {
  if (!textComponent) textComponent = GetComponentInChildren<Text>();
  // Takes over text already in the text component, unless text was set earlier or the component is
  // the placeholder, whose hint must not become content. Listeners are not told.
  if (textComponent && text_.empty() && !textComponent->text.empty() && placeholder.get() != textComponent.get())
    SetTextWithoutNotify(textComponent->text);
  RefreshView();
}

void InputField::OnDestroy() {
  if (focused_) world().input().SetTextFocus(false);
}

void InputField::Update() {
  if (focused_ && !IsInteractable()) DeactivateInputField();
  if (!focused_) return;
  const InputState& in = world().input();
  Repeat(in, in.shiftHeld(), in.ctrlHeld());
  if (!EventSystem::current()) {
    // No event system to hand out the keys: take this frame's text and keys in their order.
    for (const InputEvent& e : in.events()) {
      // A key or listener earlier in the same frame may have ended the focus; the remaining events
      // are then not for this field.
      if (!focused_) break;
      if (e.kind == InputEvent::Kind::Text) ProcessTyped(e.text);
      else if (e.kind == InputEvent::Kind::KeyDown) OnKeyDown(e.key, e.shift, e.ctrl);
    }
  }
  blink_ += Time::unscaledDeltaTime();
  RefreshView();
}

void InputField::RefreshView() {
  Text* t = textComponent.get();
  if (t) t->text = DisplayText();
  if (auto* p = placeholder.get()) p->enabled = chars_.empty() && !focused_;
  Image* caret = caretImage.get();
  Image* sel = selectionImage.get();
  // Without a caret or selection image there is nothing to place, so the text measuring below is
  // skipped.
  if (!caret && !sel) return;
  auto* trt = t ? t->rectTransform() : nullptr;
  float offsetOf = 0;
  // Gives the x of a character index, measured from the text rectangle's left edge. It uses `t`
  // unchecked and reads offsetOf by reference, so call it only when `t` and `trt` exist and after
  // the alignment offset is set.
  auto xAt = [&](int idx) {
    std::u32string disp = Decode(DisplayText());
    float w = t->Measure(Encode(disp.substr(0, static_cast<size_t>(idx)))).x;
    return offsetOf + w;
  };
  if (t && trt) {
    float full = t->Measure(DisplayText()).x;
    float rw = trt->size().x;
    int h = static_cast<int>(t->alignment) % 3;
    offsetOf = h == 0 ? 0 : h == 1 ? (rw - full) / 2 : rw - full;
  }
  if (caret) {
    // Shown for the first half of each second: at blink_ 0.3 it is on, at 1.7 off. Resetting
    // blink_ to 0 therefore shows the caret at once.
    caret->enabled = focused_ && !hasSelection() && std::fmod(blink_, 1.0f) < 0.5f;
    if (auto* rt = caret->rectTransform(); rt && t && trt) rt->anchoredPosition.x = xAt(caret_);
  }
  if (sel) {
    sel->enabled = focused_ && hasSelection();
    if (auto* rt = sel->rectTransform(); rt && t && trt && hasSelection()) {
      float x0 = xAt(std::min(anchor_, caret_)), x1 = xAt(std::max(anchor_, caret_));
      rt->anchoredPosition.x = x0;
      rt->sizeDelta.x = x1 - x0;
    }
  }
}

}  // namespace Engine
