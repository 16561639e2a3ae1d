#pragma once
// The web build's touch feedback: the browser's Vibration API (phones that have a motor; the
// rest of the browsers ignore it). Browsers refuse vibration before the player first touches
// the page, so nothing is asked of them until then. Web only.

#include "platform/haptics/Haptics.h"

namespace Platform::Haptics {

class WebHaptics : public Haptics {
 public:
  void PlayImpact(Impact impact) override;
  void Vibrate() override;
};

}  // namespace Platform::Haptics
