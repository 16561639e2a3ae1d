/*
 * Passes screenshot requests to one process-wide capturer that SetCapturer swaps, and returns its
 * result unchanged.
 */
#include "engine/ScreenCapture.h"

#include <utility>

#include "engine/Debug.h"

namespace Engine {

namespace {
// The function-local static is built on first use, so a capturer can be installed even during
// static initialization.
ScreenCapture::Capturer& Slot() {
  static ScreenCapture::Capturer capturer;
  return capturer;
}
}  // namespace

ScreenCapture::Capturer ScreenCapture::SetCapturer(Capturer capturer) {
  return std::exchange(Slot(), std::move(capturer));
}

bool ScreenCapture::HasCapturer() { return static_cast<bool>(Slot()); }

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
  if (!Slot()) {
    Debug::LogWarning("ScreenCapture: no screen to capture for {0}", path);
    return false;
  }
  // Copied, so a capturer may replace itself while it runs.
  Capturer capturer = Slot();
  return capturer(path);
}

}  // namespace Engine
