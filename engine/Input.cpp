/*
 * Turns raw button and key changes into held, just pressed and just released flags, and maps keys
 * to names and back. The Feed methods compare each change with the held state, queries read the
 * flags during the frame, and EndFrame clears them while the held state carries over. The static
 * Input functions forward to the current World's InputState and answer false, zero or empty when
 * there is no World.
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
// Both lookups search this table, so a key without an entry reads as "None" and cannot be found by
// name.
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
    {Key::F9, "F9"}, {Key::F10, "F10"}, {Key::F11, "F11"}, {Key::F12, "F12"},
};

// Folds only the ASCII letters, so the result does not depend on the locale.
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

// Looked up on each call, so the answers follow whichever World is current.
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

Key KeyFromName(std::string_view name) {
  for (auto& e : kKeyNames)
    if (EqualsNoCase(e.name, name)) return e.key;
  return Key::None;
}

void InputState::FeedMouseButton(int button, bool down) {
  if (!Valid(button)) return;
  // Only a change of state sets a flag, so repeated down events for a held button are not new
  // presses. A press and release within one frame set both flags and leave the button not held, so
  // a quick click is still seen.
  if (down && !held_[button]) down_[button] = true;
  if (!down && held_[button]) up_[button] = true;
  held_[button] = down;
}

void InputState::FeedKey(Key key, bool down) {
  size_t i = Index(key);
  // Key::None is what an unknown name maps to, so it must not register as a press. The range check
  // keeps the index inside the arrays.
  if (key == Key::None || i >= kKeys) return;
  if (down && !keysHeld_[i]) keysDown_[i] = true;
  if (!down && keysHeld_[i]) keysUp_[i] = true;
  keysHeld_[i] = down;
}

// Has to run after the frame's queries and before the next frame's events are fed; otherwise it
// would erase presses that nothing has read yet.
void InputState::EndFrame() {
  down_.fill(false);
  up_.fill(false);
  keysDown_.fill(false);
  keysUp_.fill(false);
  inputString_.clear();
  pressClaimed_ = false;
  scroll_ = {};
}

// Mouse buttons count as keys here, and a key that is merely still held does not.
bool InputState::anyKeyDown() const {
  for (bool b : keysDown_)
    if (b) return true;
  for (bool b : down_)
    if (b) return true;
  return false;
}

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

}  // namespace Engine
