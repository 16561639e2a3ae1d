#pragma once
// Desktop feedback: a rumble on a connected game controller where there is one, else nothing.
// The window layer hands in the rumble (strength 0..1, milliseconds), so this stays free of SDL.

#include <functional>

#include "platform/haptics/Haptics.h"

namespace Platform::Haptics {

class DesktopHaptics : public Haptics {
 public:
  explicit DesktopHaptics(std::function<void(float, int)> rumble = nullptr) : rumble_(std::move(rumble)) {}
  void PlayImpact(Impact impact) override;
  void Vibrate() override;

 private:
  std::function<void(float, int)> rumble_;
};

}  // namespace Platform::Haptics
