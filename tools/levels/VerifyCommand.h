#pragma once
// korvane-levels verify: replays each level's recorded steps on the real board in a headless
// world, by tapping the tubes and advancing frames, and checks that the board fits the portrait
// view after three added tubes.

#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "tools/levels/LayoutCheck.h"
#include "tools/levels/LevelFiles.h"

namespace Korvane::Tools {

struct VerifyResult {
  bool passed = false;
  std::string message;  // why it failed, or a short summary when it passed
  int stepsPlayed = 0;
  std::vector<LevelFinding> findings;  // what CheckLevel says about the level
};

// Whether a board of so many tubes fits the view after three added tubes, as found so far.
using LayoutFits = std::map<int, LayoutFit>;

// Plays one level file. Passes only when the board is won after exactly the recorded steps and
// still fits the portrait view after three added tubes (looked up in and added to `fits`
// when given).
VerifyResult VerifyLevelFile(const std::filesystem::path& file, LayoutFits* fits = nullptr);

int VerifyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Korvane::Tools
