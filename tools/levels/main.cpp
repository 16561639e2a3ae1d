// korvane-levels: the level pipeline's command line. A thin front over the game library;
// every subcommand calls the same code the game runs.

#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/Debug.h"
#include "game/data/LevelDataConverter.h"
#include "tools/levels/LevelCommands.h"
#include "tools/levels/LevelFiles.h"
#include "tools/levels/RenderCommand.h"
#include "tools/levels/VerifyCommand.h"

namespace {

// The caller picks the stream: help that was asked for goes to stdout with status 0, while a
// missing or unknown command sends the same text to stderr with status 2, so a script that reads
// stdout does not take usage text for results.
void PrintUsage(std::ostream& out) {
  out << "usage: korvane-levels <command> [args]\n"
         "An option's value follows it (--count 5) or an '=' (--count=5).\n"
         "commands:\n"
         "  convert FILE [--capacity N]\n"
         "                 read a level file, print its log and what the game would play differently to stderr,\n"
         "                 and the level as written back to stdout\n"
         "  solve FILE [--capacity N] [--max-megabytes M] [--max-seconds S] [--write]\n"
         "                 a shortest solution as the level file's steps pairs; the search stops at M MiB (512)\n"
         "                 or S seconds (60); --write puts it into the file's steps unless they are one already\n"
         "                 (the tubes stay as they are). Exit status:\n"
         "                   0 solved, 1 \"unsolvable\", 2 bad command line, 3 \"too large\" (a bound was reached),\n"
         "                   4 the file cannot be read or is no level file, 5 \"invalid\" (a level that can never\n"
         "                   be won, such as a kind whose cubes do not fill whole tubes)\n"
         "  generate --count N --seed S --out DIR [--collection FILE] [--capacity N]\n"
         "                 write Level1.json ... LevelN.json (and a collection) with proven shortest solutions\n"
         "  verify [--every K] FILE|DIR...\n"
         "                 replay each level's steps on the real board and check that the board fits the portrait\n"
         "                 view after three added tubes; exit 1 when any level fails or a folder holds no level\n"
         "                 (collections and other JSON files in a folder are skipped)\n"
         "  render FILE --out PNG\n"
         "                 a picture of the level's starting board, in the game's own art\n"
         "  stats DIR [--capacity N]\n"
         "                 per level and in summary: tubes, kinds, shortest length, branching, dead-end share,\n"
         "                 empty and partly filled tubes; by the hundred: distinct layouts and their ranges\n"
         "  --version      print the version\n"
         "  --help         print this text\n"
         "Every command except generate warns about levels the game plays differently from what the file\n"
         "says (kinds without a look, tubes of different lengths, cubes past a tube's capacity, ...).\n";
}

// Plain lines go to stderr too, because Convert keeps stdout for the level's JSON alone. A line
// that is neither an error nor a warning gets an empty prefix.
void WriteLines(const Engine::LogCapture& capture) {
  for (const auto& line : capture.lines()) {
    const char* level = line.level == Engine::LogLevel::Error     ? "error: "
                        : line.level == Engine::LogLevel::Warning ? "warning: "
                                                                  : "";
    std::cerr << level << line.text << '\n';
  }
}

// Returns 2 for a bad command line, 1 when the file cannot be read or converted, and 0 otherwise,
// even when CheckLevel has findings to print.
int Convert(const std::vector<std::string>& args) {
  std::string path;
  int capacity = 4;  // the tube template's volume
  for (size_t i = 0; i < args.size(); ++i) {
    // A --capacity with nothing after it fails this test and, as it starts with --, the next one
    // too, so it ends in the usage text instead of reading past the arguments.
    if (args[i] == "--capacity" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), capacity);
      // from_chars stops at the first character that does not belong to the number, so the end
      // pointer is checked as well: 12x parses as 12 but leaves p on the x and is refused. 0 and
      // 17 parse whole and fail the range.
      if (ec != std::errc() || p != v.data() + v.size() || capacity < 1 || capacity > 16) {
        std::cerr << "error: --capacity needs a whole number from 1 to 16\n";
        return 2;
      }
    } else if (path.empty() && args[i].rfind("--", 0) != 0) {
      path = args[i];
    } else {
      // An unknown option or a second file lands here. Clearing the path marks the command line as
      // bad: for a.json b.json the first name is already stored, and without the clear it would be
      // converted and the second one dropped silently.
      path.clear();
      break;
    }
  }
  if (path.empty()) {
    std::cerr << "usage: korvane-levels convert FILE [--capacity N]\n";
    return 2;
  }
  std::string text;
  if (!Korvane::Tools::ReadTextFile(path, text)) {
    std::cerr << "error: cannot read " << path << '\n';
    return 1;
  }

  // The capture has to exist before the conversions so that it holds the log lines of both.
  Engine::LogCapture capture;
  auto level = Korvane::Data::LevelDataConverter::ConvertFromJson(text);
  std::optional<std::string> json;
  // json stays empty when the text gave no level, so the single test below covers that failure as
  // well.
  if (level) json = Korvane::Data::LevelDataConverter::ConvertToJson(level);
  // Printed before the failure return, or a failed conversion would end without its log.
  WriteLines(capture);
  if (!json) return 1;
  // A filled json implies a filled level, which is why level can be dereferenced here. The
  // capacity matters only to this check and leaves the printed JSON as it is.
  Korvane::Tools::PrintFindings(Korvane::Tools::CheckLevel(*level, capacity), "", std::cerr, true);
  std::cout << *json << '\n';
  return 0;
}

int Run(int argc, char** argv) {
  // Log lines are printed plainly from the capture, not with the console's timestamps.
  Engine::Debug::SetConsole(false);
  std::vector<std::string> args = Engine::CommandLine::Arguments(argc, argv);
  if (args.empty()) {
    PrintUsage(std::cerr);
    return 2;
  }
  std::string command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    PrintUsage(std::cout);
    return 0;
  }
  if (command == "--version") {
    std::cout << Engine::CommandLine::VersionLine("korvane-levels") << '\n';
    return 0;
  }
  // The empty test above guarantees that args holds at least the command, so begin() + 1 is valid;
  // a command given alone gets an empty list.
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "convert") return Convert(rest);
  if (command == "solve") return Korvane::Tools::SolveCommand(rest, std::cout, std::cerr);
  if (command == "generate") return Korvane::Tools::GenerateCommand(rest, std::cout, std::cerr);
  if (command == "verify") return Korvane::Tools::VerifyCommand(rest, std::cout, std::cerr);
  if (command == "render") return Korvane::Tools::RenderCommand(rest, std::cout, std::cerr);
  if (command == "stats") return Korvane::Tools::StatsCommand(rest, std::cout, std::cerr);
  std::cerr << "unknown command: " << command << '\n';
  PrintUsage(std::cerr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Every command reports its own failures; anything left over is one plain line, not an abort.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "error: unexpected failure\n";
  }
  // Reached only after one of the handlers has printed its line; otherwise Run's own status is the
  // exit status.
  return 1;
}
