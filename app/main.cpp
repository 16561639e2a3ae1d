// korvane-cubes: the game's executable.

#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/Version.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Korvane::App::Options options;
  std::string error;
  if (!Korvane::App::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "korvane-cubes: %s\n\n%s", error.c_str(), Korvane::App::UsageText());
    return 2;
  }
  if (options.showHelp) {
    std::fputs(Korvane::App::UsageText(), stdout);
    return 0;
  }
  if (options.showVersion) {
    std::printf("korvane-cubes %s\n", KORVANE_VERSION);
    return 0;
  }
  std::fprintf(stderr, "korvane-cubes %s: the game window is not built yet; try --help.\n", KORVANE_VERSION);
  return 1;
}
