#pragma once
// Touch feedback: the light and medium impact presets the board and tubes use, and the device's
// default vibration the sound settings give. One implementation is current at a time; with none,
// feedback is skipped.

namespace Platform::Haptics {

enum class Impact { Light, Medium };

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void PlayImpact(Impact impact) = 0;
  // The device's default vibration, once.
  virtual void Vibrate() = 0;

  static Haptics* Current();
  static void SetCurrent(Haptics* h);
};

// Shorthands that do nothing when no implementation is current.
void PlayImpact(Impact impact);
void Vibrate();

}  // namespace Platform::Haptics
