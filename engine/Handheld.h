#pragma once
// The device's vibration motor. Vibrate goes to a hook (the backend's rumble, or a recorder in
// tests); without one it does nothing, as on a desktop without a motor.

#include <functional>

namespace Engine {

class Handheld {
 public:
  static void Vibrate();
  // Returns the hook it replaced; an empty hook makes Vibrate do nothing.
  static std::function<void()> SetVibrateHook(std::function<void()> hook);
};

}  // namespace Engine
