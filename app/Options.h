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
};

// Fills `out`; on a bad command line returns false and sets `error`.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* UsageText();

}  // namespace Korvane::App
