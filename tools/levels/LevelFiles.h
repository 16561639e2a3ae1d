#pragma once
// Level files as the level tool finds and judges them. What it says about a level beyond
// reading it: The game reads whatever the
// level file format allows, so nothing here stops a level from loading: errors mark a level
// that can never be won or holds no cube kind at all ("invalid" to solve, a failure to verify
// and stats), warnings mark what the game plays differently from what the file says.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "game/data/LevelData.h"

namespace Korvane::Tools {

struct LevelFinding {
  bool error = false;
  std::string text;
};

std::vector<LevelFinding> CheckLevel(const Data::LevelData& level, int capacity);
bool HasError(const std::vector<LevelFinding>& findings);

// What a JSON file in a level folder is, so folders can hold a collection beside the levels.
enum class LevelFileKind { Level, Collection, OtherJson, NotJson };
LevelFileKind ClassifyLevelFile(const std::string& text);
// "a level collection", "a JSON file that is no level" (for Level and NotJson: empty).
std::string DescribeNonLevel(LevelFileKind kind);

// Each finding as one "warning: " or "error: " line, after `prefix` when it is not empty;
// all as warnings for commands that only read the level.
void PrintFindings(const std::vector<LevelFinding>& findings, const std::string& prefix, std::ostream& err,
                   bool allAsWarnings = false);

bool ReadTextFile(const std::filesystem::path& path, std::string& text);
// Writes a file beside the old one and renames it over it, so the old file stays whole
// when the writing fails.
bool ReplaceTextFile(const std::filesystem::path& path, const std::string& text);

// The level files of a folder in play order (by the number in the name, names without one
// first); JSON files that are no levels (a collection kept beside them) are listed apart.
struct LevelFolder {
  std::vector<std::filesystem::path> levels;
  std::vector<std::pair<std::filesystem::path, std::string>> skipped;  // file, what it is
  std::string error;                                                   // the folder cannot be read
};
LevelFolder ListLevelFolder(const std::filesystem::path& dir);

}  // namespace Korvane::Tools
