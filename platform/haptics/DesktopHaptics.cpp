#include "platform/haptics/DesktopHaptics.h"

namespace Platform::Haptics {

namespace {
Haptics* g_current = nullptr;
}

Haptics* Haptics::Current() { return g_current; }
void Haptics::SetCurrent(Haptics* h) { g_current = h; }

void PlayImpact(Impact impact) {
  if (g_current) g_current->PlayImpact(impact);
}

void Vibrate() {
  if (g_current) g_current->Vibrate();
}

void DesktopHaptics::PlayImpact(Impact impact) {
  if (!rumble_) return;
  // Short and soft for a light tap, a touch longer and firmer for a medium one.
  if (impact == Impact::Light) rumble_(0.25f, 30);
  else rumble_(0.5f, 50);
}

void DesktopHaptics::Vibrate() {
  if (rumble_) rumble_(0.8f, 400);
}

}  // namespace Platform::Haptics
