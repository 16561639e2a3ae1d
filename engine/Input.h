#pragma once
// Pointer, keyboard and game-controller state of the current World. The backend (or the scripted
// driver) feeds events between frames; "down"/"up" flags hold for the one frame that follows and
// are cleared when it ends. Every fed event is also kept, in order, for that frame: a quick
// typist's keys, a click's press and release, and two taps that fall in one frame each keep their
// own place, position and order (the event system and text fields go through them one by one).
// Positions are screen pixels with the origin at the bottom left, y up. The wheel adds up over
// the frame in notches: y > 0 is a turn away from the player (scroll up), x > 0 to the right.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace Engine {

enum class Key {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Delete, Tab, LeftArrow, RightArrow, UpArrow, DownArrow,
  Home, End, LeftShift, RightShift, LeftControl, RightControl,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  AcBack,  // a phone's back button
  Count
};

// "S", "Space", "F1", "AC_Back", ... and back (any case; "Shift" and "Ctrl" stand for the left
// ones); Key::None for an unknown name.
const char* KeyName(Key k);
Key KeyFromName(std::string_view name);

// The buttons of a game controller, named as on an Xbox-style pad (the bottom face button is A).
enum class PadButton {
  None = 0,
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  Count
};

const char* PadButtonName(PadButton b);
PadButton PadButtonFromName(std::string_view name);

// What the player last pressed with: a button or finger on the screen, a key, a pad's button.
enum class InputDevice { Mouse, Touch, Keyboard, Gamepad };

struct InputEvent {
  enum class Kind { PointerMove, PointerDown, PointerUp, KeyDown, KeyUp, Text, PadDown, PadUp };
  Kind kind = Kind::PointerMove;
  Vector2 position;  // where the pointer was when this happened
  int button = 0;    // pointer button
  Key key = Key::None;
  PadButton pad = PadButton::None;
  bool shift = false, ctrl = false;  // modifiers held when a key went down
  bool touch = false;                // a pointer event made by a finger
  std::string text;                  // one character, UTF-8
  bool claimed = false;              // a pointer press the UI took
};

class InputState {
 public:
  static constexpr int kButtons = 3;

  void FeedMousePosition(Vector2 screen);
  void FeedMouseButton(int button, bool down, bool touch = false);
  void FeedKey(Key key, bool down);
  // Each character becomes a keystroke of its own.
  void FeedText(const std::string& utf8);
  void FeedPadButton(PadButton button, bool down);
  void FeedScroll(Vector2 notches) { scroll_ = scroll_ + notches; }
  // Called by the World when a frame ends.
  void EndFrame();

  // This frame's events in the order they came.
  const std::vector<InputEvent>& events() const { return events_; }
  // The UI took the press of event `index`: it was a click on a button or panel, not a tap on
  // the world behind.
  void ClaimEvent(size_t index);

  bool GetMouseButtonDown(int b) const { return Valid(b) && down_[b]; }
  bool GetMouseButton(int b) const { return Valid(b) && held_[b]; }
  bool GetMouseButtonUp(int b) const { return Valid(b) && up_[b]; }
  Vector3 mousePosition() const { return mousePosition_; }
  bool GetKeyDown(Key k) const { return keysDown_[Index(k)]; }
  bool GetKey(Key k) const { return keysHeld_[Index(k)]; }
  bool GetKeyUp(Key k) const { return keysUp_[Index(k)]; }
  bool GetPadButtonDown(PadButton b) const { return padDown_[PadIndex(b)]; }
  bool GetPadButton(PadButton b) const { return padHeld_[PadIndex(b)]; }
  bool anyKeyDown() const;
  // The text typed this frame, all characters together.
  const std::string& inputString() const { return inputString_; }
  Vector2 mouseScrollDelta() const { return scroll_; }
  InputDevice lastDevice() const { return lastDevice_; }
  bool shiftHeld() const { return GetKey(Key::LeftShift) || GetKey(Key::RightShift); }
  bool ctrlHeld() const { return GetKey(Key::LeftControl) || GetKey(Key::RightControl); }
  // A text field has the keyboard: the keys a player types with are typing, not shortcuts.
  void SetTextFocus(bool on) { textFocus_ = on; }
  bool textFocus() const { return textFocus_; }
  // The key went down this frame while no text field has the keyboard.
  bool GetShortcutDown(Key k) const { return GetKeyDown(k) && !textFocus_; }

 private:
  static bool Valid(int b) { return b >= 0 && b < kButtons; }
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  static size_t PadIndex(PadButton b) { return static_cast<size_t>(b); }
  InputEvent& Push(InputEvent::Kind kind);
  Vector3 mousePosition_;
  std::array<bool, kButtons> down_{}, held_{}, up_{};
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  std::array<bool, kKeys> keysDown_{}, keysHeld_{}, keysUp_{};
  static constexpr size_t kPadButtons = static_cast<size_t>(PadButton::Count);
  std::array<bool, kPadButtons> padDown_{}, padHeld_{};
  std::vector<InputEvent> events_;
  std::string inputString_;
  Vector2 scroll_;
  InputDevice lastDevice_ = InputDevice::Mouse;
  bool textFocus_ = false;
};

// The current world's input.
class Input {
 public:
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static bool GetKeyDown(Key key);
  static bool GetKey(Key key);
  static bool GetKeyUp(Key key);
  static bool GetShortcutDown(Key key);
  static bool GetPadButtonDown(PadButton button);
  static bool GetPadButton(PadButton button);
  static bool anyKeyDown();
  static std::string inputString();
  static Vector2 mouseScrollDelta();
  static InputDevice lastDevice();
};

}  // namespace Engine
