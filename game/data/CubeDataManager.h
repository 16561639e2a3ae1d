#pragma once
// A stand-alone lookup service over the cube configuration, with a few colour queries. Falls
// back to the built-in kinds when no configuration can be found.

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "game/data/CubeConfig.h"

namespace Korvane::Data {

class CubeDataManager : public Engine::Component {
 public:
  std::shared_ptr<const CubeConfig> cubeConfig;
  std::string configPath = "Data/CubeConfig";
  std::vector<CubeDataPtr> loadedCubeData;

  // The stored instance; else one found in the scene; else a new one that survives scene changes.
  static CubeDataManager* Instance();

  void Awake() override;

  void LoadCubeConfig();
  void ReloadConfig() { LoadCubeConfig(); }
  void EditorReloadConfig() { LoadCubeConfig(); }
  void SetCubeConfig(std::shared_ptr<const CubeConfig> config);

  CubeDataPtr GetCubeData(const std::string& id) const;
  CubeDataPtr GetCubeDataByIndex(int index) const;
  std::vector<CubeDataPtr> GetAllCubeData() const;
  int GetCubeCount() const;
  // min(count, kinds) kinds picked at random, repeats allowed.
  std::vector<CubeDataPtr> GetRandomCubeData(int count) const;
  // The first kind whose colour lies within `tolerance`; none otherwise.
  CubeDataPtr GetCubeDataByColor(Engine::Color color, float tolerance) const;
  static float ColorDistance(Engine::Color color1, Engine::Color color2);
  void PrintAllCubeData() const;

 private:
  void CreateDefaultConfig();
  inline static Engine::Ref<CubeDataManager> instance_;
};

}  // namespace Korvane::Data
