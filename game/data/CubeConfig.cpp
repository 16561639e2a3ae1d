/*
 * Stores the cube kinds, answers lookups with clones, and builds the whole set from JSON or from a
 * built-in table. cubeDataList is the main store, and the id map is an index that points at the
 * same objects. Lookups that find nothing log a warning and fall back to a default kind, so they
 * do not return null. While loading, the readers throw on bad input, and LoadFromText turns that
 * into one logged error and a null result.
 */
#include "game/data/CubeConfig.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/Resources.h"

namespace Korvane::Data {

using Engine::Color;
using Engine::Debug;

// Replaces an earlier map with a fresh one. Map emplace does not overwrite an existing key, which
// is what lets the first entry win; operator[] would let the last one win.
void CubeConfig::InitializeDictionary() const {
  cubeDataDictionary_.emplace();
  for (const auto& data : cubeDataList)
    if (data && data->HasId()) cubeDataDictionary_->emplace(*data->id, data);
}

CubeDataPtr CubeConfig::DefaultClone() const {
  return defaultCubeData ? defaultCubeData->Clone() : CreateDefaultCubeData();
}

// The fallback carries the default's own id, not the one asked for, so a caller can compare ids to
// notice a miss.
CubeDataPtr CubeConfig::GetCubeData(const std::string& id) const {
  if (!cubeDataDictionary_) InitializeDictionary();
  auto it = cubeDataDictionary_->find(id);
  if (it != cubeDataDictionary_->end() && it->second) return it->second->Clone();
  Debug::LogWarning("Cube data with id '{0}' not found. Returning default data.", id);
  return DefaultClone();
}

CubeDataPtr CubeConfig::GetCubeDataByIndex(int index) const {
  // The range is tested before indexing because a negative index cast to size_t would become a
  // huge one.
  if (index >= 0 && index < GetCubeCount() && cubeDataList[static_cast<size_t>(index)])
    return cubeDataList[static_cast<size_t>(index)]->Clone();
  Debug::LogWarning("Cube data at index {0} not found. Returning default data.", index);
  return DefaultClone();
}

std::vector<CubeDataPtr> CubeConfig::GetAllCubeData() const {
  std::vector<CubeDataPtr> all;
  all.reserve(cubeDataList.size());
  // Null entries stay as null, so positions in the result match those in cubeDataList.
  for (const auto& data : cubeDataList) all.push_back(data ? data->Clone() : nullptr);
  return all;
}

// Replaces by id and appends, so positions can shift: adding b to [a, b, c] gives [a, c, b]. No
// colorIndex is adjusted. The object is stored without cloning and stays shared with the caller.
void CubeConfig::AddCubeData(const CubeDataPtr& cubeData) {
  if (!cubeData || !cubeData->HasId()) return;
  const std::string id = *cubeData->id;
  std::erase_if(cubeDataList, [&](const CubeDataPtr& d) { return d && d->id == id; });
  cubeDataList.push_back(cubeData);
  // Without a map there is nothing to update; the first lookup builds one from the list, this
  // entry included.
  if (cubeDataDictionary_) (*cubeDataDictionary_)[id] = cubeData;
}

void CubeConfig::RemoveCubeData(const std::string& id) {
  std::erase_if(cubeDataList, [&](const CubeDataPtr& d) { return d && d->id == id; });
  if (cubeDataDictionary_) cubeDataDictionary_->erase(id);
}

// defaultCubeData is kept, so lookups after this still fall back to it.
void CubeConfig::ClearAllData() {
  cubeDataList.clear();
  if (cubeDataDictionary_) cubeDataDictionary_->clear();
}

CubeDataPtr CubeConfig::CreateDefaultCubeData() {
  return std::make_shared<CubeData>(std::string("default"), nullptr, Color::white());
}

std::vector<CubeDataPtr> CubeConfig::DefaultCubeSet() {
  struct Row {
    const char* id;
    float r, g, b;
  };
  static constexpr Row rows[] = {
      {"ball01", 1.0f, 0.5f, 0.2f}, {"ball02", 1.0f, 0.92156863f, 0.015686275f},
      {"ball03", 0.0f, 1.0f, 0.0f}, {"ball04", 0.0f, 0.0f, 1.0f},
      {"ball05", 0.5f, 0.5f, 0.5f}, {"ball06", 0.5f, 0.0f, 1.0f},
      {"ball07", 1.0f, 0.4f, 0.7f}, {"ball08", 0.0f, 0.8f, 0.8f},
      {"ball09", 1.0f, 0.6f, 0.0f}, {"ball10", 0.0f, 0.5f, 0.0f},
      {"ball11", 0.5f, 0.0f, 0.5f}, {"ball12", 1.0f, 0.0f, 1.0f},
  };
  std::vector<CubeDataPtr> set;
  // Gives each kind its own position as colorIndex, from 0 for ball01 to 11 for ball12.
  int index = 0;
  for (const Row& row : rows)
    set.push_back(std::make_shared<CubeData>(row.id, nullptr, Color(row.r, row.g, row.b, 1), index++));
  return set;
}

void CubeConfig::InitializeDefaultCubeData() {
  if (!cubeDataList.empty()) return;
  cubeDataList = DefaultCubeSet();
  // Shares the object with the first list entry, so a change to one shows in the other.
  defaultCubeData = cubeDataList.front();
  Debug::Log("Default cube data initialized with {0} cubes.", cubeDataList.size());
}

void CubeConfig::ValidateData() const {
  std::vector<std::string> seen;
  std::vector<std::string> duplicates;
  for (const auto& data : cubeDataList) {
    // Null entries and entries without an id all count as an empty id, so two of them are reported
    // as duplicates.
    std::string id = data && data->id ? *data->id : std::string();
    if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
      seen.push_back(id);
    } else if (std::find(duplicates.begin(), duplicates.end(), id) == duplicates.end()) {
      duplicates.push_back(id);
    }
  }
  if (duplicates.empty()) {
    Debug::Log("All cube data is valid.");
    return;
  }
  // Reported in the order the ids first appear in the list.
  std::vector<std::string> ordered;
  // For a, b, b, a the duplicates are found as b, a, but walking seen reports a, b.
  for (const auto& id : seen)
    if (std::find(duplicates.begin(), duplicates.end(), id) != duplicates.end()) ordered.push_back(id);
  Debug::LogError("Duplicate IDs found: {0}", fmt::join(ordered, ", "));
}

namespace {

// Not derived from std::exception, hence its own catch in LoadFromText; JSON parse errors reach
// the other one.
struct AssetError {
  std::string message;
};

float ReadFloat(const nlohmann::json& v, const char* what) {
  if (!v.is_number()) throw AssetError{std::string(what) + ": expected a number"};
  return v.get<float>();
}

// A missing field and an explicit null are treated alike: the CubeData default stays. A wrong type
// throws.
CubeDataPtr ReadCubeData(const nlohmann::json& entry, const CubeConfig::SpriteResolver& resolveSprite) {
  if (!entry.is_object()) throw AssetError{"a cube kind must be a JSON object"};
  auto data = std::make_shared<CubeData>();
  if (auto it = entry.find("id"); it != entry.end() && !it->is_null()) {
    if (!it->is_string()) throw AssetError{"id: expected a string"};
    data->id = it->get<std::string>();
  }
  if (auto it = entry.find("sprite"); it != entry.end() && !it->is_null()) {
    if (!it->is_string()) throw AssetError{"sprite: expected a string"};
    data->spriteName = it->get<std::string>();
    if (resolveSprite && !data->spriteName.empty()) data->sprite = resolveSprite(data->spriteName);
  }
  if (auto it = entry.find("color"); it != entry.end() && !it->is_null()) {
    if (!it->is_array() || it->size() < 3 || it->size() > 4)
      throw AssetError{"color: expected [r, g, b] or [r, g, b, a]"};
    data->color = Color(ReadFloat((*it)[0], "color"), ReadFloat((*it)[1], "color"), ReadFloat((*it)[2], "color"),
                        it->size() == 4 ? ReadFloat((*it)[3], "color") : 1.0f);
  }
  if (auto it = entry.find("colorIndex"); it != entry.end() && !it->is_null()) {
    if (!it->is_number_integer()) throw AssetError{"colorIndex: expected an integer"};
    // Read as 64 bits so the range test comes before narrowing: 3000000000 is rejected instead of
    // wrapping to a negative int.
    auto value = it->get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) throw AssetError{"colorIndex: out of range"};
    data->colorIndex = static_cast<int>(value);
  }
  return data;
}

}  // namespace

std::shared_ptr<CubeConfig> CubeConfig::LoadFromText(const std::string& assetName, const std::string& text,
                                                     const SpriteResolver& resolveSprite) {
  try {
    nlohmann::json doc = nlohmann::json::parse(text);
    if (!doc.is_object()) throw AssetError{"expected a JSON object"};
    auto config = std::make_shared<CubeConfig>();
    config->name = assetName;
    if (auto it = doc.find("cubeDataList"); it != doc.end() && !it->is_null()) {
      if (!it->is_array()) throw AssetError{"cubeDataList: expected an array"};
      // One bad entry throws and discards the whole asset, so no half-filled config is returned.
      for (const auto& entry : *it) config->cubeDataList.push_back(ReadCubeData(entry, resolveSprite));
    }
    if (auto it = doc.find("defaultCubeData"); it != doc.end() && !it->is_null())
      config->defaultCubeData = ReadCubeData(*it, resolveSprite);
    config->InitializeDictionary();
    return config;
  } catch (const AssetError& e) {
    Debug::LogError("CubeConfig {0}: {1}", assetName, e.message);
  } catch (const std::exception& e) {
    Debug::LogError("CubeConfig {0}: {1}", assetName, e.what());
  }
  return nullptr;
}

// With no resolver passed, ReadCubeData records the sprite name and skips the binding.
std::shared_ptr<CubeConfig> CubeConfig::LoadFromResource(const Engine::ResourceFile& file) {
  return LoadFromText(file.name, file.text);
}

}  // namespace Korvane::Data
