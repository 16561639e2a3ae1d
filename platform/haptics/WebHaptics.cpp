#include "platform/haptics/WebHaptics.h"

#include <emscripten/emscripten.h>

namespace Platform::Haptics {

namespace {
EM_JS(void, web_vibrate, (int ms), { Module.korvane.vibrate(ms); });
}

// The same lengths as the desktop's rumble: short for a light tap, longer for a medium one.
void WebHaptics::PlayImpact(Impact impact) { web_vibrate(impact == Impact::Light ? 30 : 50); }
void WebHaptics::Vibrate() { web_vibrate(400); }

}  // namespace Platform::Haptics
