// korvane-cubes: the game's executable.

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Options.h"
#include "engine/CommandLine.h"

namespace {
std::string ExecutableDir(const char* argv0) {
  char buf[PATH_MAX];
  // readlink writes no terminator and returns -1 on failure, so the string is built from n, and
  // argv[0] stands in when n is not positive.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  std::filesystem::path p = n > 0 ? std::filesystem::path(std::string(buf, static_cast<size_t>(n))) : std::filesystem::path(argv0);
  return p.parent_path().string();
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = Engine::CommandLine::Arguments(argc, argv);
  // A help or version request ends the run here, before ParseOptions sees the arguments.
  if (auto status = Engine::CommandLine::AnswerHelpOrVersion(args, "korvane-cubes", Korvane::App::UsageText()))
    return *status;
  Korvane::App::Options options;
  std::string error;
  if (!Korvane::App::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "korvane-cubes: %s (korvane-cubes --help lists the options)\n", error.c_str());
    // Status 2 reports a rejected command line; RunGame has not been called by then.
    return 2;
  }
  return Korvane::App::RunGame(options, ExecutableDir(argv[0]));
}
