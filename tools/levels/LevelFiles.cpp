/*
 * Reads, classifies, checks and replaces level files for the tool's commands. Text from disk is
 * first sorted by its JSON shape, so a folder listing can set collections and other JSON aside. A
 * level that the caller has already converted is then checked against the tube capacity passed in,
 * and the findings come back as plain data for the caller to print or act on. Nothing here keeps
 * state between calls.
 */
#include "tools/levels/LevelFiles.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "art/GameArt.h"
#include "game/data/LevelDataConverter.h"
#include "ui/JsonHelper.h"

namespace Korvane::Tools {

namespace {
// Kinds the game's cube art paints (1 to this); others are drawn as one of these.
constexpr int kPaintedKinds = App::GameArt::kCubeKinds;
}  // namespace

// Gathers every finding instead of stopping at the first, except for a level without tubes, where
// nothing is left to check. The order counts: VerifyLevelFile reports the first error in the list.
std::vector<LevelFinding> CheckLevel(const Data::LevelData& level, int capacity) {
  std::vector<LevelFinding> out;
  auto warn = [&](std::string text) { out.push_back({false, std::move(text)}); };
  auto fail = [&](std::string text) { out.push_back({true, std::move(text)}); };

  const int tubeCount = level.GetTubeCount();
  if (tubeCount == 0) {
    fail("the level has no tubes");
    return out;
  }

  // Only cubes that fit are counted, since the divisibility check must judge what is spawned, not
  // what is listed. With capacity 4, a tube listing 1,2,3,4,5 adds 5, 4, 3 and 2 and leaves out
  // the 1.
  std::map<int, int> cubes;  // kind -> cubes the board spawns
  std::map<size_t, int> lengths;
  for (int t = 0; t < tubeCount; ++t) {
    auto tube = level.GetTube(t);
    const std::vector<int> empty;
    const std::vector<int>& blocks = tube ? tube->Blocks() : empty;
    ++lengths[blocks.size()];
    // Ends up as the full number of non-zero entries, because the increment runs even once the
    // capacity is passed; the warning needs that total.
    int count = 0;
    // Filled from the last entry up, zeros skipped, entries past the capacity left out.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
      if (*it != 0 && count++ < capacity) ++cubes[*it];
    if (count > capacity)
      warn(fmt::format("tube {0} lists {1} cubes; a tube holds {2}, so {3} of them are not spawned", t, count, capacity,
                       count - capacity));
    // Only a zero between the first and last cube is a gap. For 0,3,0,5,0 the searched range is
    // 3,0,5, so the tube is reported; 0,0,3,5 is not. A tube of zeros alone stops at the first
    // test, before the range is built.
    auto first = std::find_if(blocks.begin(), blocks.end(), [](int b) { return b != 0; });
    auto last = std::find_if(blocks.rbegin(), blocks.rend(), [](int b) { return b != 0; });
    if (first != blocks.end() && std::find(first, last.base(), 0) != last.base())
      warn(fmt::format("tube {0} has an empty slot between cubes; the cubes above it fall down", t));
  }
  if (lengths.size() > 1) {
    std::string list;
    for (auto [len, n] : lengths) list += fmt::format("{0}{1} of {2}", list.empty() ? "" : ", ", n, len);
    warn(fmt::format("tubes list different numbers of entries ({0}); every tube holds {1}", list, capacity));
  }
  std::vector<int> unpainted;
  for (auto [kind, n] : cubes) {
    if (kind < 0) {
      fail(fmt::format("kind {0} is not a cube kind: kinds are positive numbers", kind));
      continue;
    }
    if (kind > kPaintedKinds) unpainted.push_back(kind);
    // Each kind must divide into full tubes: with capacity 4, 8 cubes pass, while 6 leave a
    // remainder of 2 and make the level an error.
    if (n % capacity != 0)
      fail(fmt::format("kind {0} has {1} cubes, which do not fill tubes of {2}: the level can never be won", kind, n,
                       capacity));
  }
  if (!unpainted.empty())
    warn(fmt::format("{0} {1} {2} no look of {3} own: the game paints kinds 1 to {4}",
                     unpainted.size() == 1 ? "kind" : "kinds", fmt::join(unpainted, ", "),
                     unpainted.size() == 1 ? "has" : "have", unpainted.size() == 1 ? "its" : "their", kPaintedKinds));
  if (cubes.empty()) fail("the level has no cubes");

  // A bad recorded step is only a warning, as it does not change the starting board;
  // VerifyLevelFile fails on such a step when it comes to play it.
  const int stepCount = level.GetStepCount();
  for (int i = 0; i < stepCount; ++i) {
    auto step = level.GetStep(i);
    if (!step) continue;
    int from = step->FromTube(), to = step->ToTube();
    if (from < 0 || from >= tubeCount || to < 0 || to >= tubeCount || from == to)
      warn(fmt::format("step {0} ({1} -> {2}) names no pair of tubes", i, from, to));
  }
  return out;
}

bool HasError(const std::vector<LevelFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const LevelFinding& f) { return f.error; });
}

LevelFileKind ClassifyLevelFile(const std::string& text) {
  // The same nesting bound as the level reader, so a hostile file costs nothing here either.
  if (!Utils::JsonHelper::NestingWithin(text, Data::LevelDataConverter::kMaxNesting))
    return LevelFileKind::OtherJson;
  // With exceptions turned off, malformed text yields a discarded value instead of a throw.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return LevelFileKind::NotJson;
  if (j.is_object()) return j.contains("tubes") ? LevelFileKind::Level : LevelFileKind::OtherJson;
  // An empty array counts as a collection too, because all_of holds for an empty range.
  if (j.is_array() && std::all_of(j.begin(), j.end(), [](const nlohmann::json& e) { return e.is_string(); }))
    return LevelFileKind::Collection;
  return LevelFileKind::OtherJson;
}

std::string DescribeNonLevel(LevelFileKind kind) {
  switch (kind) {
    case LevelFileKind::Collection: return "a level collection";
    case LevelFileKind::OtherJson: return "a JSON file that is no level (it has no \"tubes\")";
    default: return {};
  }
}

void PrintFindings(const std::vector<LevelFinding>& findings, const std::string& prefix, std::ostream& err,
                   bool allAsWarnings) {
  for (const auto& f : findings)
    err << (f.error && !allAsWarnings ? "error: " : "warning: ") << (prefix.empty() ? "" : prefix + ": ") << f.text << '\n';
}

bool ReadTextFile(const std::filesystem::path& path, std::string& text) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  // Assigned only after the whole read has succeeded, so a failed call leaves the caller's string
  // as it was.
  text = s.str();
  return true;
}

bool ReplaceTextFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path temp = path;
  // Appending turns "a.json" into "a.json.new", whose extension ListLevelFolder passes over if one
  // is ever left behind.
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the check so that buffered write errors show in the stream state. The
    // enclosing block then closes the file before the rename, which some platforms refuse while it
    // is open.
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code renamed, removed;
  std::filesystem::rename(temp, path, renamed);
  if (renamed) std::filesystem::remove(temp, removed);
  return !renamed;
}

LevelFolder ListLevelFolder(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  LevelFolder folder;
  std::vector<std::pair<long long, fs::path>> numbered;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() != ".json") continue;
    std::string text;
    // A file that cannot be read stays in the list and fails there, with its reason.
    if (ReadTextFile(e.path(), text)) {
      LevelFileKind kind = ClassifyLevelFile(text);
      if (kind == LevelFileKind::Collection || kind == LevelFileKind::OtherJson) {
        folder.skipped.emplace_back(e.path(), DescribeNonLevel(kind));
        continue;
      }
    }
    std::string stem = e.path().stem().string();
    size_t d = stem.find_first_of("0123456789");
    // The first run of digits in the name gives the number: "pack2_level10" sorts as 2. from_chars
    // leaves the value alone when the digits overflow, so such a name keeps -1, like one without
    // digits.
    long long number = -1;
    if (d != std::string::npos) {
      size_t end = stem.find_first_not_of("0123456789", d);
      std::string digits = stem.substr(d, end == std::string::npos ? std::string::npos : end - d);
      std::from_chars(digits.data(), digits.data() + digits.size(), number);
    }
    numbered.emplace_back(number, e.path());
  }
  if (ec) {
    folder.error = ec.message();
    return folder;
  }
  // Pairs compare by number first, then by path, so "level2" comes before "level10" and equal
  // numbers still have a fixed order.
  std::sort(numbered.begin(), numbered.end());
  for (auto& [n, p] : numbered) folder.levels.push_back(p);
  std::sort(folder.skipped.begin(), folder.skipped.end());
  return folder;
}

}  // namespace Korvane::Tools
