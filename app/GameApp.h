#pragma once
// Runs korvane-cubes: the window (or the offscreen driver), the saved prefs, the scenes, and either
// the player's game loop or a scripted session. Returns the process exit status.

#include <filesystem>
#include <string>

#include "app/Options.h"

namespace Korvane::App {

int RunGame(const Options& options, const std::string& executableDir);
// Where saves go without --data-dir: Application::DefaultDataPath (empty without a home folder).
std::string DefaultDataDir();
// Empty when `dir` holds the game's resources, else a message naming the folder.
std::string CheckResourceFolder(const std::filesystem::path& dir);

}  // namespace Korvane::App
