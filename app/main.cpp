// korvane-cubes: the game's executable.

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Options.h"
#include "engine/Version.h"

namespace {
std::string ExecutableDir(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  // readlink adds no terminating zero, so the string is built from the returned length. If the
  // call fails, n is -1 and the path comes from argv0 instead.
  std::filesystem::path p = n > 0 ? std::filesystem::path(std::string(buf, static_cast<size_t>(n))) : std::filesystem::path(argv0);
  return p.parent_path().string();
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Korvane::App::Options options;
  std::string error;
  if (!Korvane::App::ParseOptions(args, options, error)) {
    // Bad arguments put the message and usage on stderr with exit code 2, while requested help
    // goes to stdout with 0.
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
  return Korvane::App::RunGame(options, ExecutableDir(argv[0]));
}
