#pragma once
// Saving the current screen as a PNG. The backend that owns the window installs the capturer;
// without one (headless tests, tools) every capture is refused.

#include <functional>
#include <string>

namespace Engine {

class ScreenCapture {
 public:
  using Capturer = std::function<bool(const std::string& path)>;
  // Returns the capturer it replaced; an empty one removes it.
  static Capturer SetCapturer(Capturer capturer);
  static bool HasCapturer();
  // True when the screen was written to `path`; false with a warning line otherwise.
  static bool CaptureScreenshot(const std::string& path);
};

}  // namespace Engine
