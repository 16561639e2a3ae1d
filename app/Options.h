#pragma once
// The command line of korvane-cubes.

#include <optional>
#include <string>
#include <vector>

namespace Korvane::App {

struct Options {
  bool headless = false;
  bool showHelp = false;
  bool showVersion = false;
  std::string dataDir;
  std::string resourcesDir;
  std::string settingsFile;
  std::optional<unsigned> seed;
  std::string scriptFile;
  std::optional<float> fixedDt;
  std::string screenshotDir;
  std::string firstScene = "Splash";
  bool sceneGiven = false;
  // Developer mode (--dev): the developer scene first, and the developer panel and test mode in
  // the game scene.
  bool developer = false;
  // Lowest level shown on the console: "info", "warning" (the default), "error" or "off". Every
  // level goes to the log file in the data folder.
  std::string logLevel = "warning";
};

// Fills `out`; on a bad command line returns false and sets `error`.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* UsageText();

}  // namespace Korvane::App
