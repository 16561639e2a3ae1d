/*
 * Answers cube lookups from a loaded config, or from a built-in list when none can be loaded.
 * LoadCubeConfig settles which: once cubeConfig is set, the queries go to it; while it stays null,
 * they read loadedCubeData. Awake registers the single instance and triggers the load, so queries
 * made before any load find an empty list.
 */
#include "game/data/CubeDataManager.h"

#include <cmath>

#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/World.h"

namespace Korvane::Data {

using Engine::Debug;

CubeDataManager* CubeDataManager::Instance() {
  if (instance_) return instance_.get();
  if (auto* found = Engine::FindObjectOfType<CubeDataManager>()) {
    instance_ = found;
    return found;
  }
  Engine::World* world = Engine::World::Current();
  if (!world) return nullptr;
  auto& obj = world->CreateGameObject("CubeDataManager");
  obj.dontDestroyOnLoad = true;
  auto& manager = obj.AddComponent<CubeDataManager>();
  instance_ = &manager;
  return &manager;
}

// Instance() may already have stored this very object, hence the comparison with `this`. A second
// manager destroys its whole game object and returns before loading anything.
void CubeDataManager::Awake() {
  if (instance_ && instance_.get() != this) {
    world().Destroy(gameObject());
    return;
  }
  instance_ = this;
  gameObject().dontDestroyOnLoad = true;
  LoadCubeConfig();
}

void CubeDataManager::LoadCubeConfig() {
  // A config already held is kept, so the resource store is asked only while cubeConfig is null; a
  // reload then just refreshes loadedCubeData from the same object.
  if (!cubeConfig) cubeConfig = Engine::Resources::Load<CubeConfig>(configPath);
  if (!cubeConfig) {
    Debug::LogError("CubeConfig not found at path: {0}", configPath);
    CreateDefaultConfig();
    return;
  }
  loadedCubeData = cubeConfig->GetAllCubeData();
  Debug::Log("Loaded {0} cube data entries.", loadedCubeData.size());
}

void CubeDataManager::CreateDefaultConfig() {
  Debug::Log("Creating default CubeConfig...");
  loadedCubeData = CubeConfig::DefaultCubeSet();
  for (auto& data : loadedCubeData) data->colorIndex = 0;
}

// Passing null drops the current config and makes LoadCubeConfig look it up again at configPath.
void CubeDataManager::SetCubeConfig(std::shared_ptr<const CubeConfig> config) {
  cubeConfig = std::move(config);
  LoadCubeConfig();
}

CubeDataPtr CubeDataManager::GetCubeData(const std::string& id) const {
  if (cubeConfig) return cubeConfig->GetCubeData(id);
  for (const auto& data : loadedCubeData)
    if (data && data->id == id) return data->Clone();
  return CubeConfig::CreateDefaultCubeData();
}

CubeDataPtr CubeDataManager::GetCubeDataByIndex(int index) const {
  if (cubeConfig) return cubeConfig->GetCubeDataByIndex(index);
  if (index >= 0 && index < static_cast<int>(loadedCubeData.size()) && loadedCubeData[static_cast<size_t>(index)])
    return loadedCubeData[static_cast<size_t>(index)]->Clone();
  return CubeConfig::CreateDefaultCubeData();
}

std::vector<CubeDataPtr> CubeDataManager::GetAllCubeData() const {
  if (cubeConfig) return cubeConfig->GetAllCubeData();
  std::vector<CubeDataPtr> all;
  for (const auto& data : loadedCubeData) all.push_back(data ? data->Clone() : nullptr);
  return all;
}

int CubeDataManager::GetCubeCount() const {
  return cubeConfig ? cubeConfig->GetCubeCount() : static_cast<int>(loadedCubeData.size());
}

// Each draw covers the whole list, which is why repeats occur: with 3 kinds, a count of 5 gives 3
// draws. An empty list or a count of zero or less skips the loop, so no draw is made over an empty
// range.
std::vector<CubeDataPtr> CubeDataManager::GetRandomCubeData(int count) const {
  auto all = GetAllCubeData();
  std::vector<CubeDataPtr> picked;
  int n = std::min(count, static_cast<int>(all.size()));
  for (int i = 0; i < n; ++i)
    picked.push_back(all[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(all.size())))]);
  return picked;
}

CubeDataPtr CubeDataManager::GetCubeDataByColor(Engine::Color color, float tolerance) const {
  // List order decides, not closeness: an earlier entry within tolerance wins over a later exact
  // match.
  for (auto& data : GetAllCubeData())
    if (data && ColorDistance(data->color, color) <= tolerance) return data;
  return nullptr;
}

float CubeDataManager::ColorDistance(Engine::Color a, Engine::Color b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return std::sqrt(dr * dr + dg * dg + db * db + da * da);
}

void CubeDataManager::PrintAllCubeData() const {
  auto all = GetAllCubeData();
  Debug::Log("Total cube data: {0}", all.size());
  for (const auto& data : all)
    if (data) Debug::Log("ID: {0}, Color: {1}", data->id.value_or(""), data->color);
}

}  // namespace Korvane::Data
