#pragma once
// korvane-levels verify: replays each level's recorded steps on the real board in a headless
// world, by tapping the tubes and advancing frames.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/levels/LevelFiles.h"

namespace Korvane::Tools {

struct VerifyResult {
  bool passed = false;
  std::string message;  // why it failed, or a short summary when it passed
  int stepsPlayed = 0;
  std::vector<LevelFinding> findings;  // what CheckLevel says about the level
};

// Plays one level file. Passes only when the board is won after exactly the recorded steps.
VerifyResult VerifyLevelFile(const std::filesystem::path& file);

int VerifyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Korvane::Tools
