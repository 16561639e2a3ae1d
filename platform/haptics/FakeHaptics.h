#pragma once
// Test double: counts what was asked for, and makes itself current while it lives.

#include <vector>

#include "platform/haptics/Haptics.h"

namespace Platform::Haptics {

class FakeHaptics : public Haptics {
 public:
  FakeHaptics() : previous_(Current()) { SetCurrent(this); }
  ~FakeHaptics() override {
    if (Current() == this) SetCurrent(previous_);
  }
  FakeHaptics(const FakeHaptics&) = delete;
  FakeHaptics& operator=(const FakeHaptics&) = delete;

  void PlayImpact(Impact impact) override { impacts.push_back(impact); }
  void Vibrate() override { ++vibrations; }

  std::vector<Impact> impacts;
  int vibrations = 0;

 private:
  Haptics* previous_;
};

}  // namespace Platform::Haptics
