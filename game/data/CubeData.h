#pragma once
// One cube kind: the id cubes carry, the sprite drawn for them, the kind's colour, and the
// position of the entry whose colour tints the outline and glow.

#include <memory>
#include <optional>
#include <string>

#include "engine/Math.h"
#include "engine/render/Sprite.h"

namespace Korvane::Data {

class CubeData {
 public:
  CubeData() = default;
  CubeData(std::optional<std::string> cubeId, Engine::SpritePtr cubeSprite, Engine::Color cubeColor,
           int cubeColorIndex = 0)
      : id(std::move(cubeId)), sprite(std::move(cubeSprite)), color(cubeColor), colorIndex(cubeColorIndex) {}

  // Same values; the sprite is shared, not copied.
  std::shared_ptr<CubeData> Clone() const { return std::make_shared<CubeData>(*this); }
  bool HasId() const { return id.has_value() && !id->empty(); }

  std::optional<std::string> id;
  Engine::SpritePtr sprite;
  Engine::Color color = Engine::Color::white();
  int colorIndex = 0;
  // The sprite's resource path as the asset names it; the sprite itself is bound on load.
  std::string spriteName;
};

using CubeDataPtr = std::shared_ptr<CubeData>;

}  // namespace Korvane::Data
