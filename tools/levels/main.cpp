// korvane-levels: the level pipeline's command line. A thin front over the game library;
// every subcommand calls the same code the game runs.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "game/data/LevelDataConverter.h"
#include "tools/levels/LevelCommands.h"
#include "tools/levels/RenderCommand.h"
#include "tools/levels/VerifyCommand.h"

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage: korvane-levels <command> [args]\n"
         "commands:\n"
         "  convert FILE   read a level file, print its log to stderr and the level as written back to stdout\n"
         "  solve FILE [--capacity N]\n"
         "                 a shortest solution as the level file's steps pairs; \"unsolvable\" and exit 1 when none\n"
         "  generate --count N --seed S --out DIR [--collection FILE] [--capacity N]\n"
         "                 write Level1.json ... LevelN.json (and a collection) with proven shortest solutions\n"
         "  verify [--every K] FILE|DIR...\n"
         "                 replay each level's steps on the real board; exit 1 when any level fails\n"
         "  render FILE --out PNG\n"
         "                 a picture of the level's starting board, in the game's own art\n"
         "  stats DIR [--capacity N]\n"
         "                 per level and in summary: tubes, kinds, shortest length, branching, dead-end share\n";
}

void WriteLines(const Engine::LogCapture& capture) {
  for (const auto& line : capture.lines()) {
    const char* level = line.level == Engine::LogLevel::Error     ? "error: "
                        : line.level == Engine::LogLevel::Warning ? "warning: "
                                                                  : "";
    std::cerr << level << line.text << '\n';
  }
}

int Convert(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "error: cannot read " << path << '\n';
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  Engine::LogCapture capture;
  auto level = Korvane::Data::LevelDataConverter::ConvertFromJson(text.str());
  std::optional<std::string> json;
  if (level) json = Korvane::Data::LevelDataConverter::ConvertToJson(level);
  WriteLines(capture);
  if (!json) return 1;
  std::cout << *json << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Log lines are printed plainly from the capture, not with the console's timestamps.
  Engine::Debug::SetConsole(false);
  if (argc < 2) {
    PrintUsage(std::cerr);
    return 2;
  }
  std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    PrintUsage(std::cout);
    return 0;
  }
  if (command == "convert") {
    if (argc != 3) {
      std::cerr << "usage: korvane-levels convert FILE\n";
      return 2;
    }
    return Convert(argv[2]);
  }
  std::vector<std::string> rest(argv + 2, argv + argc);
  if (command == "solve") return Korvane::Tools::SolveCommand(rest, std::cout, std::cerr);
  if (command == "generate") return Korvane::Tools::GenerateCommand(rest, std::cout, std::cerr);
  if (command == "verify") return Korvane::Tools::VerifyCommand(rest, std::cout, std::cerr);
  if (command == "render") return Korvane::Tools::RenderCommand(rest, std::cout, std::cerr);
  if (command == "stats") return Korvane::Tools::StatsCommand(rest, std::cout, std::cerr);
  std::cerr << "unknown command: " << command << '\n';
  PrintUsage(std::cerr);
  return 2;
}
