/*
 * Turns raw device input into per-frame state and an ordered event list, and maps keys and pad
 * buttons to names and back. The Feed methods drop repeats, update the held and edge flags, and
 * append an event through Push. Readers can then either poll the flags or walk the events, where
 * ClaimEvent marks one as taken. EndFrame clears what belongs to one frame, so it has to run after
 * that frame's readers and before the next frame's input is fed. The static Input functions
 * forward to the current World's InputState.
 */
#include "engine/Input.h"

#include <string_view>

#include "engine/World.h"

namespace Engine {

namespace {
struct KeyEntry {
  Key key;
  const char* name;
};
// KeyName and KeyFromName both scan this table from the top, so a name or key listed twice would
// resolve to its first entry. A key left out reads as "None" and cannot be found by name.
constexpr KeyEntry kKeyNames[] = {
    {Key::A, "A"}, {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"},
    {Key::G, "G"}, {Key::H, "H"}, {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"},
    {Key::M, "M"}, {Key::N, "N"}, {Key::O, "O"}, {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"},
    {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"}, {Key::V, "V"}, {Key::W, "W"}, {Key::X, "X"},
    {Key::Y, "Y"}, {Key::Z, "Z"}, {Key::Alpha0, "0"}, {Key::Alpha1, "1"}, {Key::Alpha2, "2"},
    {Key::Alpha3, "3"}, {Key::Alpha4, "4"}, {Key::Alpha5, "5"}, {Key::Alpha6, "6"},
    {Key::Alpha7, "7"}, {Key::Alpha8, "8"}, {Key::Alpha9, "9"}, {Key::Space, "Space"},
    {Key::Return, "Return"}, {Key::Escape, "Escape"}, {Key::Backspace, "Backspace"},
    {Key::Delete, "Delete"}, {Key::Tab, "Tab"}, {Key::LeftArrow, "Left"},
    {Key::RightArrow, "Right"}, {Key::UpArrow, "Up"}, {Key::DownArrow, "Down"},
    {Key::Home, "Home"}, {Key::End, "End"}, {Key::LeftShift, "LeftShift"},
    {Key::RightShift, "RightShift"}, {Key::LeftControl, "LeftControl"},
    {Key::RightControl, "RightControl"}, {Key::F1, "F1"}, {Key::F2, "F2"}, {Key::F3, "F3"},
    {Key::F4, "F4"}, {Key::F5, "F5"}, {Key::F6, "F6"}, {Key::F7, "F7"}, {Key::F8, "F8"},
    {Key::F9, "F9"}, {Key::F10, "F10"}, {Key::F11, "F11"}, {Key::F12, "F12"}, {Key::AcBack, "AC_Back"},
};
// Other names scripts and people use for the same keys (looked up by name only).
constexpr KeyEntry kKeyAliases[] = {{Key::LeftShift, "Shift"}, {Key::LeftControl, "Ctrl"}};

struct PadEntry {
  PadButton button;
  const char* name;
};
constexpr PadEntry kPadNames[] = {
    {PadButton::A, "A"},
    {PadButton::B, "B"},
    {PadButton::X, "X"},
    {PadButton::Y, "Y"},
    {PadButton::Back, "Back"},
    {PadButton::Guide, "Guide"},
    {PadButton::Start, "Start"},
    {PadButton::LeftStick, "LeftStick"},
    {PadButton::RightStick, "RightStick"},
    {PadButton::LeftShoulder, "LeftShoulder"},
    {PadButton::RightShoulder, "RightShoulder"},
    {PadButton::DpadUp, "DpadUp"},
    {PadButton::DpadDown, "DpadDown"},
    {PadButton::DpadLeft, "DpadLeft"},
    {PadButton::DpadRight, "DpadRight"},
};

// Folds only the ASCII letters, whatever the locale; other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

InputState* CurrentInput() {
  World* w = World::Current();
  return w ? &w->input() : nullptr;
}
}  // namespace

const char* KeyName(Key k) {
  for (auto& e : kKeyNames)
    if (e.key == k) return e.name;
  return "None";
}

// "ctrl" misses the main table and finds LeftControl among the aliases, while KeyName gives
// "LeftControl" back. Unknown names, "None" included, end as Key::None.
Key KeyFromName(std::string_view name) {
  for (auto& e : kKeyNames)
    if (EqualsNoCase(e.name, name)) return e.key;
  for (auto& e : kKeyAliases)
    if (EqualsNoCase(e.name, name)) return e.key;
  return Key::None;
}

const char* PadButtonName(PadButton b) {
  for (auto& e : kPadNames)
    if (e.button == b) return e.name;
  return "None";
}

PadButton PadButtonFromName(std::string_view name) {
  for (auto& e : kPadNames)
    if (EqualsNoCase(e.name, name)) return e.button;
  return PadButton::None;
}

// The reference points into events_, so callers fill in their own fields at once, before another
// push or EndFrame's clear. Key, text and pad events carry the pointer position of that moment
// too.
InputEvent& InputState::Push(InputEvent::Kind kind) {
  InputEvent& e = events_.emplace_back();
  e.kind = kind;
  e.position = {mousePosition_.x, mousePosition_.y};
  return e;
}

void InputState::FeedMousePosition(Vector2 screen) {
  if (screen.x == mousePosition_.x && screen.y == mousePosition_.y) return;
  // Stored before the push, because Push copies the position from here into the event.
  mousePosition_ = {screen.x, screen.y, 0};
  Push(InputEvent::Kind::PointerMove);
}

void InputState::FeedMouseButton(int button, bool down, bool touch) {
  if (!Valid(button)) return;
  if (down == held_[button]) return;  // a repeat of the state it is in tells nothing
  // Both edge flags last until EndFrame, so a press and release fed within one frame leave down_
  // and up_ true and held_ false, and a quick click is not lost.
  if (down) down_[button] = true;
  else up_[button] = true;
  held_[button] = down;
  InputEvent& e = Push(down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp);
  e.button = button;
  e.touch = touch;
  if (down) lastDevice_ = touch ? InputDevice::Touch : InputDevice::Mouse;
}

void InputState::FeedKey(Key key, bool down) {
  size_t i = Index(key);
  if (key == Key::None || i >= kKeys) return;
  if (down == keysHeld_[i]) return;
  if (down) keysDown_[i] = true;
  else keysUp_[i] = true;
  // Updated before shiftHeld() and ctrlHeld() are asked, so that the event's modifiers are taken
  // after this key's change.
  keysHeld_[i] = down;
  InputEvent& e = Push(down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp);
  e.key = key;
  e.shift = shiftHeld();
  e.ctrl = ctrlHeld();
  if (down) lastDevice_ = InputDevice::Keyboard;
}

// The string is kept whole in inputString_ but split into one event per character. The bytes 61 C3
// A9 give two events: C3 is no continuation byte, so "a" ends at one byte, and A9 is one, so it
// joins C3. Since n starts at 1, a stray continuation byte still moves the loop on.
void InputState::FeedText(const std::string& utf8) {
  inputString_ += utf8;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 1;  // a whole UTF-8 character
    while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
    Push(InputEvent::Kind::Text).text = utf8.substr(i, n);
    i += n;
  }
}

void InputState::FeedPadButton(PadButton button, bool down) {
  size_t i = PadIndex(button);
  if (button == PadButton::None || i >= kPadButtons) return;
  if (down == padHeld_[i]) return;
  // There is no matching flag for a release; it shows only as a PadUp event and in padHeld_.
  if (down) padDown_[i] = true;
  padHeld_[i] = down;
  Push(down ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp).pad = button;
  if (down) lastDevice_ = InputDevice::Gamepad;
}

// The index counts within the current frame's events, and one past the end is ignored. Claiming
// marks the event alone: the polled flags still report the press.
void InputState::ClaimEvent(size_t index) {
  if (index < events_.size()) events_[index].claimed = true;
}

// The held arrays, the pointer position and lastDevice_ stay as they are. That is how a key held
// over many frames gives one KeyDown: later feeds of the same state match keysHeld_ and are
// dropped.
void InputState::EndFrame() {
  down_.fill(false);
  up_.fill(false);
  keysDown_.fill(false);
  keysUp_.fill(false);
  padDown_.fill(false);
  events_.clear();
  inputString_.clear();
  scroll_ = {};
}

// Mouse and pad presses count as well as keys, but only those begun since the last EndFrame; a
// button merely held does not.
bool InputState::anyKeyDown() const {
  for (bool b : keysDown_)
    if (b) return true;
  for (bool b : down_)
    if (b) return true;
  for (bool b : padDown_)
    if (b) return true;
  return false;
}

// With no current World these answer as an idle device would: false, a zero vector or an empty
// string, and Mouse as the last device.
bool Input::GetMouseButtonDown(int b) { auto* i = CurrentInput(); return i && i->GetMouseButtonDown(b); }
bool Input::GetMouseButton(int b) { auto* i = CurrentInput(); return i && i->GetMouseButton(b); }
bool Input::GetMouseButtonUp(int b) { auto* i = CurrentInput(); return i && i->GetMouseButtonUp(b); }
Vector3 Input::mousePosition() { auto* i = CurrentInput(); return i ? i->mousePosition() : Vector3{}; }
bool Input::GetKeyDown(Key k) { auto* i = CurrentInput(); return i && i->GetKeyDown(k); }
bool Input::GetKey(Key k) { auto* i = CurrentInput(); return i && i->GetKey(k); }
bool Input::GetKeyUp(Key k) { auto* i = CurrentInput(); return i && i->GetKeyUp(k); }
bool Input::anyKeyDown() { auto* i = CurrentInput(); return i && i->anyKeyDown(); }
std::string Input::inputString() { auto* i = CurrentInput(); return i ? i->inputString() : std::string{}; }
Vector2 Input::mouseScrollDelta() { auto* i = CurrentInput(); return i ? i->mouseScrollDelta() : Vector2{}; }
bool Input::GetShortcutDown(Key k) { auto* i = CurrentInput(); return i && i->GetShortcutDown(k); }
bool Input::GetPadButtonDown(PadButton b) { auto* i = CurrentInput(); return i && i->GetPadButtonDown(b); }
bool Input::GetPadButton(PadButton b) { auto* i = CurrentInput(); return i && i->GetPadButton(b); }
InputDevice Input::lastDevice() { auto* i = CurrentInput(); return i ? i->lastDevice() : InputDevice::Mouse; }

}  // namespace Engine
