/*
 * Checks that a key press produces a screenshot file with the right name in the right folder, and
 * that failures are logged rather than reported as saved. The name format is tested alone with
 * fixed times. The fixture replaces the process-wide capturer with one that records the path and
 * writes a small file, and points the persistent data path to a temporary folder. Both are global,
 * so TearDown puts the capturer back and clears the path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/ScreenCapture.h"
#include "game/tools/ScreenshotOnKey.h"

using namespace Engine;
using Korvane::Utils::ScreenshotOnKey;
namespace fs = std::filesystem;

namespace {

struct NameCase {
  int width, height;
  std::tm time;
  const char* expected;
};

// Takes calendar values and shifts them to what std::tm holds: years since 1900 and months from 0.
// January 2024 becomes tm_year 124 and tm_mon 0.
std::tm Time(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(ScreenshotOnKeyNameTest, SizeThenLocalTimeWithLeadingZeros) {
  const NameCase cases[] = {
      {1242, 2688, Time(2024, 1, 5, 7, 8, 9), "Screenshot_1242x2688_20240105_070809.png"},
      {1242, 2688, Time(2031, 12, 31, 23, 59, 58), "Screenshot_1242x2688_20311231_235958.png"},
      {540, 960, Time(2026, 10, 1, 0, 0, 0), "Screenshot_540x960_20261001_000000.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenshotOnKey::FileName(c.width, c.height, c.time), c.expected);
}

class ScreenshotOnKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps test processes that run at the same time apart, and the removal clears
    // what an earlier run with the same ID may have left.
    dir_ = fs::temp_directory_path() / ("korvane-shots-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    Application::SetPersistentDataPath(dir_.string());
    // SetCapturer hands back the capturer it replaces, which TearDown needs.
    previous_ = ScreenCapture::SetCapturer([this](const std::string& path) {
      captured.push_back(path);
      std::ofstream(path) << "png";
      return true;
    });
    shooter = &world.CreateGameObject("Screenshots").AddComponent<ScreenshotOnKey>();
  }
  void TearDown() override {
    ScreenCapture::SetCapturer(previous_);
    Application::SetPersistentDataPath("");
    fs::remove_all(dir_);
  }
  // Holds the key for one frame and releases it for another, so that a later Press counts as a new
  // key press.
  void Press(Key k) {
    world.input().FeedKey(k, true);
    world.Frames(1);
    world.input().FeedKey(k, false);
    world.Frames(1);
  }

  fs::path dir_;
  ScreenCapture::Capturer previous_;
  std::vector<std::string> captured;
  TestWorld world;
  ScreenshotOnKey* shooter = nullptr;
  LogCapture log;
};

TEST_F(ScreenshotOnKeyTest, TheCKeySavesIntoTheScreenshotsFolderAndSaysWhere) {
  Press(Key::X);
  EXPECT_TRUE(captured.empty()) << "other keys do nothing";
  Press(Key::C);
  ASSERT_EQ(captured.size(), 1u);
  const std::string folder = dir_.string() + "/Screenshots/";
  EXPECT_TRUE(fs::is_directory(folder));
  // rfind with position 0 matches at the start only, so this is a prefix check.
  ASSERT_EQ(captured[0].rfind(folder, 0), 0u) << captured[0];
  const std::string name = captured[0].substr(folder.size());
  // The time of the shot is not fixed here, so only its shape is checked: eight date digits
  // beginning with 20, then six for the time.
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(Screenshot_1242x2688_20\d{6}_\d{6}\.png)"))) << name;
  EXPECT_TRUE(fs::exists(captured[0]));
  EXPECT_TRUE(log.Contains("📸 Screenshot saved to: " + captured[0])) << log.Joined();
}

TEST_F(ScreenshotOnKeyTest, TheKeyAndTheNamedSizeAreSettings) {
  shooter->captureKey = Key::F12;
  shooter->width = 100;
  shooter->height = 200;
  Press(Key::C);
  EXPECT_TRUE(captured.empty());
  Press(Key::F12);
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_NE(captured[0].find("/Screenshot_100x200_"), std::string::npos) << captured[0];
}

TEST_F(ScreenshotOnKeyTest, AFailedCaptureIsNotReportedAsSaved) {
  ScreenCapture::SetCapturer(nullptr);
  EXPECT_EQ(shooter->TakeScreenshot(), "");
  EXPECT_FALSE(log.Contains("Screenshot saved to"));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "✗ Screenshot failed: "));
}

TEST_F(ScreenshotOnKeyTest, AFolderThatCannotBeMadeIsReported) {
  // SetUp removed the folder, so it has to exist again before a file can be put in it. That file
  // takes the name Screenshots and blocks the directory.
  fs::create_directories(dir_);
  std::ofstream(dir_ / "Screenshots") << "a file where the folder should be";
  EXPECT_EQ(shooter->TakeScreenshot(), "");
  EXPECT_TRUE(captured.empty());
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "✗ Screenshot folder could not be made"));
}

}  // namespace
