#pragma once
// The cube kinds of the game, looked up by id and by position. Every lookup hands out a
// clone, so callers may change what they get.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/data/CubeData.h"

namespace Engine {
struct ResourceFile;
}

namespace Korvane::Data {

class CubeConfig {
 public:
  std::string name;
  std::vector<CubeDataPtr> cubeDataList;
  CubeDataPtr defaultCubeData;

  // Id map from the list: first entry wins, entries without an id are left out.
  void InitializeDictionary() const;
  bool HasDictionary() const { return cubeDataDictionary_.has_value(); }

  CubeDataPtr GetCubeData(const std::string& id) const;
  CubeDataPtr GetCubeDataByIndex(int index) const;
  std::vector<CubeDataPtr> GetAllCubeData() const;
  int GetCubeCount() const { return static_cast<int>(cubeDataList.size()); }

  // Authoring operations; play only reads.
  void AddCubeData(const CubeDataPtr& cubeData);
  void RemoveCubeData(const std::string& id);
  void ClearAllData();
  static CubeDataPtr CreateDefaultCubeData();
  void InitializeDefaultCubeData();
  void ValidateData() const;

  // The twelve built-in kinds "ball01".."ball12", in order, without sprites.
  static std::vector<CubeDataPtr> DefaultCubeSet();

  // From the JSON asset: {"cubeDataList": [{"id", "sprite", "color": [r, g, b, a], "colorIndex"}],
  // "defaultCubeData": {...}}. `resolveSprite` binds sprite names (may be empty). None, with an
  // error line, for text that is not such an asset. The id map is built, as on every load.
  using SpriteResolver = std::function<Engine::SpritePtr(const std::string& spriteName)>;
  static std::shared_ptr<CubeConfig> LoadFromText(const std::string& assetName, const std::string& text,
                                                  const SpriteResolver& resolveSprite = nullptr);

  // Resource store hook. Sprites stay unbound (only `spriteName` is set): the scene binds them.
  static std::shared_ptr<CubeConfig> LoadFromResource(const Engine::ResourceFile& file);

 private:
  CubeDataPtr DefaultClone() const;
  // Built on load, or on the first lookup of an asset made in code.
  mutable std::optional<std::unordered_map<std::string, CubeDataPtr>> cubeDataDictionary_;
};

}  // namespace Korvane::Data
