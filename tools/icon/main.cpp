// korvane-icon: the game's icon for the desktop, one PNG a size, in the icon theme's layout
// (DIR/<n>x<n>/apps/NAME.png). The build runs it; it is not installed.
//   korvane-icon --out DIR --name NAME SIZE...

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "art/GameIcon.h"
#include "engine/CommandLine.h"
#include "engine/Debug.h"
#include "engine/sdl/PngFile.h"

namespace {
const char* const kUsage =
    "usage: korvane-icon --out DIR --name NAME SIZE...\n"
    "Writes the game's icon at each SIZE (pixels) to DIR/<SIZE>x<SIZE>/apps/NAME.png.\n"
    "  --version  print the version and exit\n"
    "  --help     print this text and exit\n";
}

// The arguments are all read before anything is painted, so a bad one ends the run with status 2
// and no file written. A write that fails ends it with 1, leaving the sizes already written in
// place.
int main(int argc, char** argv) {
  std::vector<std::string> args = Engine::CommandLine::Arguments(argc, argv);
  if (auto status = Engine::CommandLine::AnswerHelpOrVersion(args, "korvane-icon", kUsage)) return *status;
  Engine::Debug::SetConsole(false);
  std::string out, name;
  std::vector<int> sizes;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option standing last has no value, so it falls through to the size test, where atoi turns
    // it into 0, and it is reported as a bad argument.
    if ((args[i] == "--out" || args[i] == "--name") && i + 1 < args.size()) {
      (args[i] == "--out" ? out : name) = args[i + 1];
      ++i;
    } else if (int n = std::atoi(args[i].c_str()); n >= 8 && n <= 1024) {
      sizes.push_back(n);
    } else {
      std::fprintf(stderr, "korvane-icon: bad argument '%s'\n%s", args[i].c_str(), kUsage);
      return 2;
    }
  }
  if (out.empty() || name.empty() || sizes.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  for (int n : sizes) {
    std::filesystem::path dir = std::filesystem::path(out) / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
    // With an error code, create_directories reports a filesystem failure here instead of
    // throwing. A folder that could not be made then shows as a failed write.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::vector<uint32_t> px = Korvane::App::PaintGameIcon(n);
    std::string error;
    const std::string file = (dir / (name + ".png")).string();
    // Each pixel is one uint32_t, so a row is n * 4 bytes: 192 for a 48-pixel icon.
    if (!Engine::Sdl::WritePng(file, reinterpret_cast<const uint8_t*>(px.data()), n, n, n * 4, error)) {
      std::fprintf(stderr, "korvane-icon: cannot write %s: %s\n", file.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
