/*
 * Converts between level-file JSON and LevelData in both directions. Reading passes through
 * LevelJsonData: ReadJson checks types and ranges strictly, then ConvertFromJsonData fills in for
 * null or short entries with a warning. Writing formats the text directly from the record.
 * CreateLevelData builds a record from arrays in memory without going through JSON.
 */
#include "game/data/LevelDataConverter.h"

#include <fmt/format.h>

#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "engine/Debug.h"
#include "ui/JsonHelper.h"

namespace Korvane::Data {

using Engine::Debug;

namespace {

// Reader failures carry their message out of the recursive walk.
struct ReadError {
  std::string message;
};

// The parser stores non-negative integers as unsigned and negative ones as signed, so each kind is
// range-checked in its own type before the narrowing cast. 2147483647 passes, while 2147483648
// throws. A value written as 3.0 is a float and is refused. `where` gives the position for the
// message.
int ReadInt(const nlohmann::json& v, const std::string& where) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    } else {
      auto i = v.get<int64_t>();
      if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
    }
    throw ReadError{where + ": integer out of range"};
  }
  throw ReadError{where + ": expected an integer, got " + std::string(v.type_name())};
}

// Returns nullopt for an absent or null key and an empty vector for `[]`. Null entries stay as
// null pointers, so the converter can tell them from empty arrays and warn about them; anything
// else of the wrong type throws.
std::optional<std::vector<IntArray>> ReadArrayList(const nlohmann::json& doc, const char* key) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return std::nullopt;
  if (!it->is_array()) throw ReadError{std::string(key) + ": expected an array, got " + it->type_name()};
  std::vector<IntArray> list;
  list.reserve(it->size());
  for (size_t i = 0; i < it->size(); ++i) {
    const auto& entry = (*it)[i];
    if (entry.is_null()) {
      list.push_back(nullptr);
      continue;
    }
    std::string where = fmt::format("{0}[{1}]", key, i);
    if (!entry.is_array()) throw ReadError{where + ": expected an array, got " + entry.type_name()};
    auto values = std::make_shared<std::vector<int>>();
    values->reserve(entry.size());
    // Nested positions build up in the message, so a bad second block in the third tube is
    // reported as "tubes[2][1]".
    for (size_t j = 0; j < entry.size(); ++j) values->push_back(ReadInt(entry[j], fmt::format("{0}[{1}]", where, j)));
    list.push_back(std::move(values));
  }
  return list;
}

// Serves both the log lines and the file writer, so the separator must remain valid between JSON
// array elements. An empty vector gives an empty string.
std::string Join(const std::vector<int>& values) { return fmt::format("{}", fmt::join(values, ", ")); }

}  // namespace

// Has three outcomes: true with `out` filled, true with `isNull` set for a JSON null, or false
// with `error` set. Callers must test `isNull` before using `out`, which holds only defaults in
// that case.
bool LevelDataConverter::ReadJson(const std::string& jsonString, LevelJsonData& out, bool& isNull, std::string& error) {
  isNull = false;
  out = LevelJsonData{};
  // Level files are tiny; a document nested this deep is not one, and refusing it up front
  // keeps hostile input from costing anything.
  if (!Utils::JsonHelper::NestingWithin(jsonString, kMaxNesting)) {
    error = fmt::format("JSON nested deeper than {0} levels", kMaxNesting);
    return false;
  }
  try {
    nlohmann::json doc = nlohmann::json::parse(jsonString);
    if (doc.is_null()) {
      isNull = true;
      return true;
    }
    if (!doc.is_object()) throw ReadError{std::string("expected a JSON object, got ") + doc.type_name()};
    // An absent key keeps 0, but an explicit null reaches ReadInt and fails, unlike the other
    // three keys, where null counts as absent.
    if (auto it = doc.find("level_type"); it != doc.end()) out.level_type = ReadInt(*it, "level_type");
    if (auto it = doc.find("puzzle_id"); it != doc.end() && !it->is_null()) {
      if (!it->is_string()) throw ReadError{std::string("puzzle_id: expected a string, got ") + it->type_name()};
      out.puzzle_id = it->get<std::string>();
    }
    out.tubes = ReadArrayList(doc, "tubes");
    out.steps = ReadArrayList(doc, "steps");
    return true;
  } catch (const ReadError& e) {
    error = e.message;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Clears fields read before the failure, so a caller never sees part of a rejected file.
  out = LevelJsonData{};
  return false;
}

std::shared_ptr<LevelData> LevelDataConverter::ConvertFromJson(const std::string& jsonString) {
  LevelJsonData data;
  bool isNull = false;
  std::string error;
  if (!ReadJson(jsonString, data, isNull, error)) {
    Debug::LogError("Error converting JSON to LevelData: {0}", error);
    return nullptr;
  }
  // A JSON null is passed on as a null pointer, so ConvertFromJsonData logs it and returns null.
  return ConvertFromJsonData(isNull ? nullptr : &data);
}

// Repairs entries rather than dropping them, so the record has as many tubes and steps as the
// input and each keeps its index. Absent lists become present but empty ones.
std::shared_ptr<LevelData> LevelDataConverter::ConvertFromJsonData(const LevelJsonData* jsonData) {
  if (!jsonData) {
    Debug::LogError("JsonData is null");
    return nullptr;
  }
  try {
    const LevelJsonData& data = *jsonData;
    Debug::Log("Converting level: {0}", data.puzzle_id);
    Debug::Log("Level type: {0}", data.level_type);
    Debug::Log("Tubes count: {0}", data.tubes ? data.tubes->size() : 0);
    Debug::Log("Steps count: {0}", data.steps ? data.steps->size() : 0);

    auto level = std::make_shared<LevelData>();

    TubeList tubes;
    if (!data.tubes || data.tubes->empty()) {
      Debug::LogWarning("Tubes array is null or empty, creating empty tubes array");
    } else {
      tubes.reserve(data.tubes->size());
      for (size_t i = 0; i < data.tubes->size(); ++i) {
        const IntArray& blocks = (*data.tubes)[i];
        if (!blocks) {
          Debug::LogWarning("Tube {0} is null, creating empty tube", i);
          // Skipping the entry instead would shift the later tubes down, and the steps, which
          // refer to tubes by number, would point at the wrong ones.
          tubes.push_back(std::make_shared<TubeData>());
        } else {
          // The array is shared with `jsonData`, not copied, so a later change to it through
          // either side is seen by both.
          tubes.push_back(std::make_shared<TubeData>(blocks));
          Debug::Log("Tube {0}: [{1}]", i, Join(*blocks));
        }
      }
    }

    StepList steps;
    if (!data.steps || data.steps->empty()) {
      Debug::LogWarning("Steps array is null or empty, creating empty steps array");
    } else {
      steps.reserve(data.steps->size());
      for (size_t i = 0; i < data.steps->size(); ++i) {
        const IntArray& step = (*data.steps)[i];
        if (!step) {
          Debug::LogWarning("Step {0} is null, creating default step", i);
          steps.push_back(std::make_shared<StepData>());
        } else if (step->size() >= 2) {
          steps.push_back(std::make_shared<StepData>((*step)[0], (*step)[1]));
          Debug::Log("Step {0}: {1} -> {2}", i, (*step)[0], (*step)[1]);
        } else {
          Debug::LogWarning("Step {0} has insufficient data: {1} elements, creating default step", i, step->size());
          // A default step is 0 -> 0, so it holds its place in the list without naming two
          // different tubes.
          steps.push_back(std::make_shared<StepData>());
        }
      }
    }

    level->Initialize(data.level_type, data.puzzle_id, std::move(tubes), std::move(steps));
    Debug::Log("Successfully converted level: {0}", data.puzzle_id);
    return level;
  } catch (const std::exception& e) {
    Debug::LogError("Error in ConvertFromJsonData: {0}", e.what());
    // No unwinding trace in portable C++: name the failure's type instead.
    Debug::LogError("Stack trace: {0}", typeid(e).name());
    return nullptr;
  }
}

std::optional<std::string> LevelDataConverter::ConvertToJson(const LevelData* levelData) {
  if (!levelData) {
    Debug::LogError("LevelData is null");
    return std::nullopt;
  }
  try {
    // Written by hand so every tube and step stays on one line; the key order is the file's.
    std::string out = "{\n";
    out += fmt::format("  \"level_type\": {0},\n", levelData->LevelType());
    // An id set in code may hold bytes that are not UTF-8; write a replacement rather than fail.
    out += "  \"puzzle_id\": " +
           nlohmann::json(levelData->PuzzleId()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ",\n";
    // Writes one list with a row per line. The comma goes before every row but the first, so none
    // trails the last one; two tubes come out as "[1, 2]", a comma, then "[0, 3]" on the next
    // line. A count of 0 gives `[]` on the key's own line.
    auto writeList = [&out](const char* key, int count, auto&& row) {
      out += fmt::format("  \"{0}\": [", key);
      for (int i = 0; i < count; ++i) out += fmt::format("{0}\n    [{1}]", i == 0 ? "" : ",", row(i));
      out += count > 0 ? "\n  ]" : "]";
    };
    writeList("tubes", levelData->GetTubeCount(), [&](int i) {
      auto tube = levelData->GetTube(i);
      // A missing tube or block array gives an empty row, written as `[]`, which reads back as an
      // empty tube.
      return tube && tube->blocks ? Join(*tube->blocks) : std::string();
    });
    out += ",\n";
    writeList("steps", levelData->GetStepCount(), [&](int i) {
      auto step = levelData->GetStep(i);
      // A null step is written as 0, 0, the same values a null step gets when a file is read.
      return step ? fmt::format("{0}, {1}", step->fromTube, step->toTube) : std::string("0, 0");
    });
    out += "\n}";
    return out;
  } catch (const std::exception& e) {
    Debug::LogError("Error converting LevelData to JSON: {0}", e.what());
    return std::nullopt;
  }
}

// Stricter than the file path about steps and silent about failures: one null step array abandons
// the whole level without a log line. A null tube still becomes an empty one, through TubeData's
// constructor. Tube arrays stay shared with the caller, while step values are copied.
std::shared_ptr<LevelData> LevelDataConverter::CreateLevelData(int levelType, const std::string& puzzleId,
                                                               const std::vector<IntArray>* tubesData,
                                                               const std::vector<IntArray>* stepsData) {
  if (!tubesData || !stepsData) return nullptr;
  TubeList tubes;
  tubes.reserve(tubesData->size());
  for (const auto& blocks : *tubesData) tubes.push_back(std::make_shared<TubeData>(blocks));
  StepList steps;
  steps.reserve(stepsData->size());
  for (const auto& step : *stepsData) {
    if (!step) return nullptr;
    // Arrays with fewer than two values fall back to the default 0 -> 0 step, as when reading a
    // file, but without a warning.
    steps.push_back(step->size() >= 2 ? std::make_shared<StepData>((*step)[0], (*step)[1])
                                      : std::make_shared<StepData>());
  }
  auto level = std::make_shared<LevelData>();
  level->Initialize(levelType, puzzleId, std::move(tubes), std::move(steps));
  return level;
}

}  // namespace Korvane::Data
