#pragma once
// Pointer and keyboard state of the current World. The backend (or the scripted driver) feeds
// events between frames; "down"/"up" flags hold for the one frame that follows and are cleared
// when it ends. Positions are screen pixels with the origin at the bottom left, y up. The wheel
// adds up over the frame in notches: y > 0 is a turn away from the player (scroll up), x > 0
// to the right.

#include <array>
#include <string>

#include "engine/Math.h"

namespace Engine {

enum class Key {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Delete, Tab, LeftArrow, RightArrow, UpArrow, DownArrow,
  Home, End, LeftShift, RightShift, LeftControl, RightControl,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

// "S", "Space", "F1", ... and back; Key::None for an unknown name.
const char* KeyName(Key k);
Key KeyFromName(std::string_view name);

class InputState {
 public:
  static constexpr int kButtons = 3;

  void FeedMousePosition(Vector2 screen) { mousePosition_ = {screen.x, screen.y, 0}; }
  void FeedMouseButton(int button, bool down);
  void FeedKey(Key key, bool down);
  void FeedText(const std::string& utf8) { inputString_ += utf8; }
  // The UI took this frame's press: it is a click on a button or panel, not a tap on the world.
  void ClaimPointerPress() { pressClaimed_ = true; }
  bool pointerPressClaimed() const { return pressClaimed_; }
  void FeedScroll(Vector2 notches) { scroll_ = scroll_ + notches; }
  // Called by the World when a frame ends.
  void EndFrame();

  bool GetMouseButtonDown(int b) const { return Valid(b) && down_[b]; }
  bool GetMouseButton(int b) const { return Valid(b) && held_[b]; }
  bool GetMouseButtonUp(int b) const { return Valid(b) && up_[b]; }
  Vector3 mousePosition() const { return mousePosition_; }
  bool GetKeyDown(Key k) const { return keysDown_[Index(k)]; }
  bool GetKey(Key k) const { return keysHeld_[Index(k)]; }
  bool GetKeyUp(Key k) const { return keysUp_[Index(k)]; }
  bool anyKeyDown() const;
  const std::string& inputString() const { return inputString_; }
  Vector2 mouseScrollDelta() const { return scroll_; }

 private:
  static bool Valid(int b) { return b >= 0 && b < kButtons; }
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  Vector3 mousePosition_;
  std::array<bool, kButtons> down_{}, held_{}, up_{};
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  std::array<bool, kKeys> keysDown_{}, keysHeld_{}, keysUp_{};
  std::string inputString_;
  bool pressClaimed_ = false;
  Vector2 scroll_;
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
  static bool anyKeyDown();
  static std::string inputString();
  static Vector2 mouseScrollDelta();
};

}  // namespace Engine
