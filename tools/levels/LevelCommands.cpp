/*
 * Solves one level file, deals a numbered set of new levels, or measures a folder of them, each as
 * a command that takes its arguments and returns an exit status. Results go to `out` and
 * complaints to `err`, so the results can be piped on. Solving and measuring share one path: the
 * file becomes a LevelData and a SolverBoard, CheckLevel looks for errors, and only a level
 * without any reaches the solver. Generating runs the other way, from the generator's blocks and
 * steps through the converter to JSON files. The tube capacity is not read from the level file, so
 * each command takes it as an option.
 */
#include "tools/levels/LevelCommands.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "engine/Debug.h"
#include "game/data/LevelDataConverter.h"
#include "game/levels/LevelGenerator.h"
#include "game/levels/LevelSolver.h"
#include "tools/levels/LayoutCheck.h"
#include "tools/levels/LevelFiles.h"

namespace Korvane::Tools {

namespace fs = std::filesystem;
using Korvane::Data::LevelData;
using Korvane::Data::LevelDataConverter;
using namespace Korvane::Levels;

namespace {

constexpr int kDefaultCapacity = 4;  // the tube template's volume

// The whole text has to be the number: from_chars stops at the x of "12x", short of the end, so
// that fails, as do an empty text, a leading space or plus sign, and a value too big for long
// long. `out` may have been changed even when this returns false.
bool ParseInt(const std::string& s, long long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// "--name value" pairs after the positional arguments.
struct Flags {
  std::vector<std::string> positional;
  // Keyed with the dashes on, as in "--count". An option given twice keeps its last value.
  std::map<std::string, std::string> named;
  // Empty when parsing went well. Otherwise the other two fields hold only what came before the
  // bad argument, so callers look at this first.
  std::string error;
};

// `known` lists the options that take a value, dashes included. Parsing stops at the first unknown
// option or missing value.
Flags ParseFlags(const std::vector<std::string>& args, const std::vector<std::string>& known) {
  Flags f;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      if (std::find(known.begin(), known.end(), a) == known.end()) {
        f.error = "unknown option " + a;
        return f;
      }
      if (i + 1 >= args.size()) {
        f.error = a + " needs a value";
        return f;
      }
      // The next argument is taken as the value whatever it looks like: "--out --seed" sets --out
      // to "--seed". The increment keeps the loop from reading it again.
      f.named[a] = args[++i];
    } else {
      f.positional.push_back(a);
    }
  }
  return f;
}

enum class Load { Ok, Unreadable, NotALevel };

// A level file as the solver's board; the converter's warnings and errors go to `err`.
Load LoadBoard(const fs::path& path, int capacity, SolverBoard& board, std::shared_ptr<LevelData>& level,
               std::ostream& err) {
  std::string text;
  if (!ReadTextFile(path, text)) {
    err << "error: cannot read " << path.string() << '\n';
    return Load::Unreadable;
  }
  // The capture has to exist before the conversion runs, or the converter's messages would not be
  // in it.
  Engine::LogCapture capture;
  level = LevelDataConverter::ConvertFromJson(text);
  for (const auto& line : capture.lines())
    if (line.level != Engine::LogLevel::Info) err << (line.level == Engine::LogLevel::Error ? "error: " : "warning: ") << line.text << '\n';
  // Tested only after the messages are passed on, so the reason for a failed conversion still
  // reaches `err`.
  if (!level) return Load::NotALevel;
  // A missing tube becomes an empty one instead of being dropped, because steps name tubes by
  // index and the later tubes would otherwise shift down.
  std::vector<std::vector<int>> blocks;
  if (level->Tubes())
    for (const auto& t : *level->Tubes()) blocks.push_back(t ? t->Blocks() : std::vector<int>{});
  board = SolverBoard::FromBlocks(blocks, capacity);
  return Load::Ok;
}

// The steps 0 to 2 and 1 to 2 give "[[0, 2], [1, 2]]"; no steps give "[]".
std::string StepsText(const std::vector<Step>& steps) {
  std::string s = "[";
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i) s += ", ";
    s += "[" + std::to_string(steps[i].first) + ", " + std::to_string(steps[i].second) + "]";
  }
  return s + "]";
}

// Sets `capacity` to the default first, so leaving the option out counts as success. On false the
// error is already on `err`, and the caller only has to return its status.
bool CapacityFlag(const Flags& f, int& capacity, std::ostream& err) {
  capacity = kDefaultCapacity;
  auto it = f.named.find("--capacity");
  if (it == f.named.end()) return true;
  long long v = 0;
  if (!ParseInt(it->second, v) || v < 1 || v > 16) {
    err << "error: --capacity needs a whole number from 1 to 16\n";
    return false;
  }
  capacity = static_cast<int>(v);
  return true;
}

// The level's recorded steps, or none where a step is missing.
std::optional<std::vector<Step>> RecordedSteps(const LevelData& level) {
  // A level with no step list at all gives an empty vector. Only a null entry inside the list
  // gives nullopt.
  std::vector<Step> steps;
  if (level.Steps())
    for (const auto& s : *level.Steps()) {
      if (!s) return std::nullopt;
      steps.emplace_back(s->FromTube(), s->ToTube());
    }
  return steps;
}

// Puts a shortest solution into the level file unless its recorded steps already are one; the
// tubes stay as they are. Says on `err` what it did.
bool WriteShortestSteps(const fs::path& path, LevelData& level, const SolverBoard& board,
                        const std::vector<Step>& shortest, std::ostream& err) {
  auto recorded = RecordedSteps(level);
  // An equal length alone proves nothing, since the steps may not work on this board, so they are
  // replayed as well. Steps with a missing entry fail the first test and are replaced.
  if (recorded && recorded->size() == shortest.size() && Replay(board, *recorded)) {
    err << path.string() << ": its " << recorded->size() << " steps are a shortest solution already\n";
    return true;
  }
  Data::StepList steps;
  for (const Step& s : shortest) steps.push_back(std::make_shared<Data::StepData>(s.first, s.second));
  level.SetSteps(std::move(steps));
  auto json = LevelDataConverter::ConvertToJson(&level);
  if (!json || !ReplaceTextFile(path, *json + "\n")) {
    err << "error: cannot write " << path.string() << '\n';
    return false;
  }
  // The recorded count shows as 0 both for a level without steps and for one with a missing step.
  err << path.string() << ": wrote " << shortest.size() << " steps (" << (recorded ? recorded->size() : 0)
      << " were recorded)\n";
  return true;
}

// The map has one entry for each distinct kind, so tubes {1, 1, 2} and {2, 3} give 3.
int KindCount(const SolverBoard& b) {
  std::map<int, int> kinds;
  for (const auto& t : b.tubes)
    for (int k : t) ++kinds[k];
  return static_cast<int>(kinds.size());
}

}  // namespace
// Levels are summed up in groups of this many, in play order.
constexpr size_t kLevelsPerGroup = 100;

// Starts out reversed, so the first value added becomes both ends: adding 7 and then 5 gives
// "5-7", while 7 alone gives "7". Text makes sense only after at least one Add.
struct Range {
  int low = INT_MAX, high = INT_MIN;
  void Add(int v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  std::string Text() const { return low == high ? std::to_string(low) : fmt::format("{0}-{1}", low, high); }
};

// What stats tells about a group of levels.
struct Hundred {
  // Only solved levels are added, so this can stay below the group's size. Zero means the ranges
  // were never set and the means have nothing to divide by.
  int levels = 0;
  std::set<BoardShape> layouts;
  Range tubes, kinds, empty, partly, shortest;
  int withPartly = 0;
  double sumLength = 0, sumDead = 0;
  void Add(const BoardShape& s, int length, double deadShare) {
    ++levels;
    layouts.insert(s);
    tubes.Add(s.tubes);
    kinds.Add(s.kinds);
    empty.Add(s.emptyTubes);
    partly.Add(s.partlyFilled);
    // Adds 1 for a level with such tubes, however many it has; `partly` holds how many.
    withPartly += s.partlyFilled > 0;
    shortest.Add(length);
    sumLength += length;
    sumDead += deadShare;
  }
};


// The answer on `out` is a single line: the steps, "invalid", "unsolvable" or "too large". The
// exit status tells the same outcomes apart for scripts, and with usage mistakes or an unloadable
// file `out` stays empty.
int SolveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // --write takes no value, unlike the other options.
  std::vector<std::string> rest;
  bool write = false;
  for (const auto& a : args) {
    if (a == "--write")
      write = true;
    else
      rest.push_back(a);
  }
  Flags f = ParseFlags(rest, {"--capacity", "--max-megabytes", "--max-seconds"});
  int capacity = 0;
  if (!f.error.empty() || f.positional.size() != 1) {
    err << (f.error.empty() ? "" : "error: " + f.error + "\n")
        << "usage: korvane-levels solve FILE [--capacity N] [--max-megabytes M] [--max-seconds S] [--write]\n";
    return kSolveUsage;
  }
  if (!CapacityFlag(f, capacity, err)) return kSolveUsage;
  SolveOptions options;
  if (auto it = f.named.find("--max-megabytes"); it != f.named.end()) {
    long long mb = 0;
    if (!ParseInt(it->second, mb) || mb < 1 || mb > 1 << 20) {
      err << "error: --max-megabytes needs a whole number from 1 to 1048576\n";
      return kSolveUsage;
    }
    // A shift by 20 turns megabytes into bytes: 64 becomes 67108864.
    options.maxBytes = static_cast<size_t>(mb) << 20;
  }
  if (auto it = f.named.find("--max-seconds"); it != f.named.end()) {
    char* end = nullptr;
    double seconds = std::strtod(it->second.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end must be the end of the text.
    // Writing the test as !(seconds > 0) also turns away NaN, which a plain seconds <= 0 would let
    // through.
    if (it->second.empty() || end != it->second.c_str() + it->second.size() || !(seconds > 0) || seconds > 86400) {
      err << "error: --max-seconds needs a number of seconds above 0, up to a day\n";
      return kSolveUsage;
    }
    options.maxSeconds = seconds;
  }
  SolverBoard board;
  std::shared_ptr<LevelData> level;
  if (LoadBoard(f.positional[0], capacity, board, level, err) != Load::Ok) return kSolveNotALevel;
  // Errors end the command before the search starts; lesser findings are printed and the level is
  // still solved.
  auto findings = CheckLevel(*level, capacity);
  PrintFindings(findings, "", err);
  if (HasError(findings)) {
    out << "invalid\n";
    return kSolveInvalid;
  }
  SolveResult r = Solve(board, options);
  switch (r.status) {
    case SolveResult::Status::Solved:
      out << StepsText(r.steps) << '\n';
      // The steps are already on `out` by now, so a failed write loses only the file's update. It
      // shares its status with a file that could not be loaded.
      if (write && !WriteShortestSteps(f.positional[0], *level, board, r.steps, err)) return kSolveNotALevel;
      return kSolveSolved;
    case SolveResult::Status::Unsolvable:
      out << "unsolvable\n";
      return kSolveUnsolvable;
    case SolveResult::Status::TooLarge:
      out << "too large\n";
      err << "error: too large to solve: " << r.why << " (" << r.statesStored << " states)\n";
      return kSolveTooLarge;
  }
  return kSolveUnsolvable;
}

// Deals levels 1 to count and writes each as it is made, so a failure partway leaves the earlier
// files in the folder.
int GenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Flags f = ParseFlags(args, {"--count", "--seed", "--out", "--collection", "--capacity"});
  long long count = 0, seed = 0;
  int capacity = 0;
  // The first thing wrong, said plainly, before the usage line.
  std::string wrong = f.error;
  // Each test runs only while `wrong` is empty, so the first mistake is the one reported. The
  // order matters too: the values are read with [], which would add an empty entry for an option
  // not yet known to be there.
  if (wrong.empty() && !f.positional.empty()) wrong = "unexpected argument " + f.positional[0];
  if (wrong.empty() && !f.named.count("--count")) wrong = "generate needs --count N";
  if (wrong.empty() && !f.named.count("--out")) wrong = "generate needs --out DIR";
  if (wrong.empty() && (!ParseInt(f.named["--count"], count) || count < 1 || count > 100000))
    wrong = "--count needs a whole number from 1 to 100000, not '" + f.named["--count"] + "'";
  // The seed may be left out and is then 0. The upper limit is the largest uint32_t, so the cast
  // for the generator loses nothing.
  if (wrong.empty() && f.named.count("--seed") &&
      (!ParseInt(f.named["--seed"], seed) || seed < 0 || seed > 0xFFFFFFFFll))
    wrong = "--seed needs a whole number from 0 to 4294967295, not '" + f.named["--seed"] + "'";
  if (!wrong.empty()) {
    err << "error: " << wrong << '\n'
        << "usage: korvane-levels generate --count N --seed S --out DIR [--collection FILE] [--capacity N]\n";
    return 2;
  }
  if (!CapacityFlag(f, capacity, err)) return 2;
  fs::path dir = f.named["--out"];
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    err << "error: cannot make " << dir.string() << ": " << ec.message() << '\n';
    return 1;
  }

  // Boards are kept to what the game's own layout shows well after three added tubes.
  LevelGenerator gen(static_cast<uint32_t>(seed), FitsWithAddedTubes, capacity);
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) {
    GeneratedLevel g = gen.Generate(n);
    // An empty solution is how the generator's failure shows here, and it ends the run, so the
    // numbering never has a gap.
    if (g.steps.empty()) {
      err << "error: no solvable deal found for level " << n << '\n';
      return 1;
    }
    std::vector<Data::IntArray> tubes, steps;
    for (auto& b : g.blocks) tubes.push_back(std::make_shared<std::vector<int>>(b));
    // A step is stored as a two-element array, from and then to, the form CreateLevelData is given
    // for tubes as well.
    for (auto& s : g.steps) steps.push_back(std::make_shared<std::vector<int>>(std::vector<int>{s.first, s.second}));
    auto level = LevelDataConverter::CreateLevelData(g.levelType, g.puzzleId, &tubes, &steps);
    auto json = LevelDataConverter::ConvertToJson(level);
    if (!json) {
      err << "error: level " << n << " could not be written\n";
      return 1;
    }
    std::string name = "Level" + std::to_string(n);
    // Binary mode keeps the line ends the same on every platform, and trunc replaces a file left
    // by an earlier run.
    std::ofstream file(dir / (name + ".json"), std::ios::binary | std::ios::trunc);
    file << *json << '\n';
    // One test covers the opening and the writing, since output to a stream that failed to open
    // leaves it failed.
    if (!file) {
      err << "error: cannot write " << (dir / (name + ".json")).string() << '\n';
      return 1;
    }
    names.push_back(name);
  }
  // Written after the levels, so the list names only files the loop has got through. JSON allows
  // no trailing comma, hence the test for the last name.
  if (f.named.count("--collection")) {
    std::ofstream file(f.named["--collection"], std::ios::binary | std::ios::trunc);
    file << "[\n";
    for (size_t i = 0; i < names.size(); ++i) file << "  \"" << names[i] << "\"" << (i + 1 < names.size() ? ",\n" : "\n");
    file << "]\n";
    if (!file) {
      err << "error: cannot write " << f.named["--collection"] << '\n';
      return 1;
    }
  }
  out << "generated " << names.size() << " levels in " << dir.string() << '\n';
  return 0;
}

// Prints a table row for each level as it goes and collects totals for the summary. A level that
// fails gets a row and is counted, but does not stop the run.
int StatsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Flags f = ParseFlags(args, {"--capacity"});
  int capacity = 0;
  if (!f.error.empty() || f.positional.size() != 1) {
    err << (f.error.empty() ? "" : "error: " + f.error + "\n") << "usage: korvane-levels stats DIR [--capacity N]\n";
    return 2;
  }
  if (!CapacityFlag(f, capacity, err)) return 2;

  LevelFolder folder = ListLevelFolder(f.positional[0]);
  if (!folder.error.empty()) {
    err << "error: cannot read " << f.positional[0] << ": " << folder.error << '\n';
    return 1;
  }
  for (const auto& [file, what] : folder.skipped) err << "skipped " << file.filename().string() << ": " << what << '\n';
  if (folder.levels.empty()) {
    err << "error: no level files in " << f.positional[0] << '\n';
    return 1;
  }
  out << "level\ttubes\tkinds\tshortest\tbranching\tdead_end_share\tempty\tpartly_filled\n";
  int failures = 0;
  double sumLen = 0, sumBranch = 0, sumDead = 0;
  int solved = 0;
  std::map<int, std::pair<double, int>> byKinds;  // kinds -> (total length, levels)
  std::vector<Hundred> hundreds;
  std::set<BoardShape> allLayouts;
  for (size_t i = 0; i < folder.levels.size(); ++i) {
    const auto& path = folder.levels[i];
    SolverBoard board;
    std::shared_ptr<LevelData> level;
    std::string name = path.stem().string();
    if (LoadBoard(path, capacity, board, level, err) != Load::Ok) {
      out << name << "\t-\t-\tnot a level\t-\t-\t-\t-\n";
      ++failures;
      continue;
    }
    auto findings = CheckLevel(*level, capacity);
    PrintFindings(findings, name, err);
    // Taken before the findings are judged, so that invalid and unsolved levels can still fill the
    // last two columns.
    const BoardShape shape = ShapeOf(board);
    const std::string shapeColumns = fmt::format("\t{0}\t{1}", shape.emptyTubes, shape.partlyFilled);
    if (HasError(findings)) {
      out << name << '\t' << board.tubes.size() << '\t' << KindCount(board) << "\tinvalid\t-\t-" << shapeColumns
          << '\n';
      ++failures;
      continue;
    }
    SolveResult r = Solve(board);
    if (r.status != SolveResult::Status::Solved) {
      out << name << '\t' << board.tubes.size() << '\t' << KindCount(board) << '\t'
          << (r.status == SolveResult::Status::TooLarge ? "too large" : "unsolvable") << "\t-\t-" << shapeColumns
          << '\n';
      ++failures;
      continue;
    }
    // Along the shortest path: how many moves each state offers, and what share of them
    // lead somewhere the level can no longer be won from.
    SolverBoard cur = board;
    // Counted over all the states before each step of the solution; the won board at the end is
    // not one of them. With 10 steps, 35 moves offered and 7 of them dead, branching is 3.50 and
    // the dead-end share 0.200.
    size_t moves = 0, dead = 0;
    for (const Step& s : r.steps) {
      for (size_t a = 0; a < cur.tubes.size(); ++a)
        for (size_t b = 0; b < cur.tubes.size(); ++b) {
          if (!cur.CanMove(a, b)) continue;
          ++moves;
          SolverBoard next = cur;
          next.Move(a, b);
          // This is a full solve for each move on offer, which is where the time goes. A position
          // the solver gives up on as too large does not count as dead, so the share can come out
          // low.
          if (!next.IsWon() && Solve(next).status == SolveResult::Status::Unsolvable) ++dead;
        }
      cur.Move(static_cast<size_t>(s.first), static_cast<size_t>(s.second));
    }
    // A board that is won from the start has no steps and offers no counted moves, so both
    // divisions need their guard.
    double branching = r.steps.empty() ? 0 : static_cast<double>(moves) / static_cast<double>(r.steps.size());
    double deadShare = moves ? static_cast<double>(dead) / static_cast<double>(moves) : 0;
    out << name << '\t' << board.tubes.size() << '\t' << KindCount(board) << '\t' << r.steps.size() << '\t'
        << fmt::format("{:.2f}", branching) << '\t' << fmt::format("{:.3f}", deadShare) << shapeColumns << '\n';
    ++solved;
    sumLen += static_cast<double>(r.steps.size());
    sumBranch += branching;
    sumDead += deadShare;
    // The first level of a kind count creates the entry with both totals at zero.
    auto& k = byKinds[KindCount(board)];
    k.first += static_cast<double>(r.steps.size());
    k.second += 1;
    // Levels in groups of a hundred by their place in play order.
    size_t group = i / kLevelsPerGroup;
    // The index counts failed levels too, so a group stands for fixed places in the folder: index
    // 250 falls in group 2. Growing the list can leave earlier groups empty where all their levels
    // failed.
    if (hundreds.size() <= group) hundreds.resize(group + 1);
    hundreds[group].Add(shape, static_cast<int>(r.steps.size()), deadShare);
    allLayouts.insert(shape);
  }
  // The means are over solved levels only and are left out when there are none, while the first
  // count includes the failures.
  out << "summary: " << folder.levels.size() << " levels, " << solved << " solved, " << failures << " failed";
  if (solved)
    out << fmt::format(", mean shortest {:.2f}, mean branching {:.2f}, mean dead-end share {:.3f}", sumLen / solved,
                       sumBranch / solved, sumDead / solved);
  out << '\n';
  for (auto& [kinds, v] : byKinds)
    out << fmt::format("  {} kinds: {} levels, mean shortest {:.2f}\n", kinds, v.second, v.first / v.second);
  if (solved) {
    // A layout: the number of tubes, kinds, empty tubes and partly filled tubes.
    out << fmt::format("layouts: {0} distinct (tubes, kinds, empty and partly filled tubes); capacity {1}\n",
                       allLayouts.size(), capacity);
    for (size_t g = 0; g < hundreds.size(); ++g) {
      const Hundred& h = hundreds[g];
      if (h.levels == 0) continue;
      // Places are printed from 1 and the last group is cut at the folder's size: with 250 levels,
      // group 2 reads "201-250".
      out << fmt::format(
          "  levels {0}-{1}: {2} layouts, tubes {3}, kinds {4}, empty {5}, partly filled {6} ({7} levels), "
          "shortest {8} mean {9:.2f}, dead-end share {10:.3f}\n",
          g * kLevelsPerGroup + 1, std::min((g + 1) * kLevelsPerGroup, folder.levels.size()), h.layouts.size(),
          h.tubes.Text(), h.kinds.Text(), h.empty.Text(), h.partly.Text(), h.withPartly, h.shortest.Text(),
          h.sumLength / h.levels, h.sumDead / h.levels);
    }
  }
  // A single failed level is enough for status 1, even though the whole table has been printed.
  return failures ? 1 : 0;
}

}  // namespace Korvane::Tools
