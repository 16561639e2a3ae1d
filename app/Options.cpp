/*
 * Turns the command line into an Options value and holds the help text. ParseOptions walks the
 * arguments once from left to right, storing each value as it is accepted and stopping at the
 * first bad one with a message in `error`. The choice of first scene waits until the walk is over,
 * because it depends on two options that may come in either order.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>

#include "engine/CommandLine.h"

namespace Korvane::App {

// The scene names and log levels listed here are written out again in the checks of ParseOptions,
// so a change to one needs the other.
const char* UsageText() {
  return "Usage: korvane-cubes [options]\n"
         "Korvane Cubes: tap a tube to lift its top cubes, tap another to pour them in, and sort\n"
         "every tube down to one kind. An option's value follows it (--seed 5) or an '=' (--seed=5).\n"
         "\n"
         "  --headless            no window: SDL's offscreen video driver\n"
         "  --data-dir DIR        where saved progress lives; by default $XDG_DATA_HOME/korvane-cubes when\n"
         "                        XDG_DATA_HOME is an absolute path, else ~/.local/share/korvane-cubes\n"
         "  --resources DIR       the game's resource folder (default: resources/ next to the program, else\n"
         "                        ../share/korvane-cubes beside its folder, else resources/ in the current\n"
         "                        folder); the game stops at start without it\n"
         "  --settings FILE       deployment settings (server root, payment mode, ...); without a file\n"
         "                        that names a server, the built-in payment sandbox serves (test mode)\n"
         "  --seed N              seed the random generator\n"
         "  --script FILE         run a scripted session and exit with its verdict\n"
         "  --fixed-dt S          advance the game by S seconds per frame\n"
         "  --screenshot-dir DIR  where a script's screenshots go (default: Screenshots in the data folder)\n"
         "  --scene NAME          start in this scene instead of the splash (Splash, Game, Dev)\n"
         "  --dev                 developer mode: open the developer scene (tools, cube floor,\n"
         "                        effects); with --scene Game, the game with its developer panel\n"
         "  --log-level LEVEL     console output: info, warning (default), error or off; every\n"
         "                        line also goes to korvane-cubes.log in the data folder\n"
         "  --version             print the version and exit\n"
         "  --help                print this text and exit\n";
}

// On false, `out` keeps whatever was stored before the bad argument. A repeated option overwrites
// its earlier value, and --help or --version does not end the walk, so a mistake after them still
// fails.
bool ParseOptions(const std::vector<std::string>& given, Options& out, std::string& error) {
  const std::vector<std::string> args = Engine::CommandLine::Split(given);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves `i` past it, so the loop does not read it as
    // an option. It is taken whatever it looks like, even with leading dashes.
    auto value = [&](std::string& dst) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      dst = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--help" || a == "-h") {
      out.showHelp = true;
    } else if (a == "--version") {
      out.showVersion = true;
    } else if (a == "--data-dir") {
      if (!value(out.dataDir)) return false;
    } else if (a == "--resources") {
      if (!value(out.resourcesDir)) return false;
    } else if (a == "--settings") {
      if (!value(out.settingsFile)) return false;
    } else if (a == "--script") {
      if (!value(out.scriptFile)) return false;
    } else if (a == "--dev") {
      out.developer = true;
    } else if (a == "--scene") {
      if (!value(out.firstScene)) return false;
      if (out.firstScene != "Splash" && out.firstScene != "Game" && out.firstScene != "Dev") {
        error = "--scene needs Splash, Game or Dev, not '" + out.firstScene + "'";
        return false;
      }
      out.sceneGiven = true;
    } else if (a == "--log-level") {
      if (!value(out.logLevel)) return false;
      if (out.logLevel != "info" && out.logLevel != "warning" && out.logLevel != "error" && out.logLevel != "off") {
        error = "--log-level needs info, warning, error or off, not '" + out.logLevel + "'";
        return false;
      }
    } else if (a == "--screenshot-dir") {
      if (!value(out.screenshotDir)) return false;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      unsigned n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // Both tests are needed: "5x" parses as 5 but leaves `p` at the x, while an empty text, "-5"
      // or a number too large for unsigned sets `ec`.
      if (ec != std::errc() || p != v.data() + v.size()) {
        error = "--seed needs a whole number, not '" + v + "'";
        return false;
      }
      out.seed = n;
    } else if (a == "--fixed-dt") {
      if (!value(v)) return false;
      char* end = nullptr;
      float f = std::strtof(v.c_str(), &end);
      // An empty value passes the end test, since nothing was there to read, but gives 0 and fails
      // f <= 0. Exactly 1 is accepted, and "nan" is stopped by isfinite.
      if (end != v.c_str() + v.size() || !std::isfinite(f) || f <= 0 || f > 1) {
        error = "--fixed-dt needs seconds between 0 and 1, not '" + v + "'";
        return false;
      }
      out.fixedDt = f;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  // An explicit --scene wins over --dev in either order: "--dev --scene Game" and "--scene Game
  // --dev" both start in Game.
  if (out.developer && !out.sceneGiven) out.firstScene = "Dev";
  return true;
}

}  // namespace Korvane::App
