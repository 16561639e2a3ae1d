#pragma once
// Saves the screen as a PNG in the data folder's "Screenshots" folder when the capture key goes
// down. The width and height only name the file; the capture is the screen as it is.

#include <ctime>
#include <string>

#include "engine/Component.h"
#include "engine/Input.h"

namespace Korvane::Utils {

class ScreenshotOnKey : public Engine::Component {
 public:
  int width = 1242;
  int height = 2688;
  Engine::Key captureKey = Engine::Key::C;

  void Update() override;

  // The path written, or "" when the capture failed.
  std::string TakeScreenshot();

  // "Screenshot_1242x2688_20240131_235959.png" for that local time.
  static std::string FileName(int width, int height, const std::tm& localTime);
  // The data folder followed by "/Screenshots/".
  static std::string Folder();
};

}  // namespace Korvane::Utils
