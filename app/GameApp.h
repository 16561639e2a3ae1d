#pragma once
// Runs korvane-cubes: the window (or the offscreen driver), the saved prefs, the scenes, and either
// the player's game loop or a scripted session. Returns the process exit status.

#include <string>

#include "app/Options.h"

namespace Korvane::App {

int RunGame(const Options& options, const std::string& executableDir);
// $XDG_DATA_HOME/korvane-cubes, else ~/.local/share/korvane-cubes, else ./korvane-cubes-data.
std::string DefaultDataDir();

}  // namespace Korvane::App
