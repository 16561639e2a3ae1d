/*
 * Polls the capture shortcut on each update and, on a hit, makes the folder, names the file after
 * the local time and captures into it. TakeScreenshot can also be called directly; a failed folder
 * or capture logs an error and returns empty text.
 */
#include "game/tools/ScreenshotOnKey.h"

#include <filesystem>
#include <system_error>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/ScreenCapture.h"

namespace Korvane::Utils {

void ScreenshotOnKey::Update() {
  if (Engine::Input::GetShortcutDown(captureKey)) TakeScreenshot();
}

std::string ScreenshotOnKey::FileName(int w, int h, const std::tm& t) {
  // The tm fields count years from 1900 and months from 0, so 124, 0, 31 becomes 20240131.
  return fmt::format("Screenshot_{0}x{1}_{2:04}{3:02}{4:02}_{5:02}{6:02}{7:02}.png", w, h, t.tm_year + 1900,
                     t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

std::string ScreenshotOnKey::Folder() { return Engine::Application::persistentDataPath() + "/Screenshots/"; }

std::string ScreenshotOnKey::TakeScreenshot() {
  const std::string folder = Folder();
  std::error_code ec;
  // A folder that already exists sets no error, so later captures pass straight through.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    Engine::Debug::LogError("✗ Screenshot folder could not be made: {0} ({1})", folder, ec.message());
    return {};
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string path = folder + FileName(width, height, local);
  // Only a file that was really written is reported as saved.
  if (!Engine::ScreenCapture::CaptureScreenshot(path)) {
    Engine::Debug::LogError("✗ Screenshot failed: {0}", path);
    return {};
  }
  Engine::Debug::Log("📸 Screenshot saved to: {0}", path);
  return path;
}

}  // namespace Korvane::Utils
