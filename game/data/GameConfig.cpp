/*
 * Builds a GameConfig from JSON text, starting from the defaults and overwriting the fields the
 * text supplies. The two readers check each value's type and throw on a mismatch; LoadFromText
 * catches that together with parser errors, so a caller gets either a complete config or null.
 */
#include "game/data/GameConfig.h"

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/Resources.h"

namespace Korvane::Data {

namespace {

// Not derived from std::exception, so LoadFromText needs a separate catch clause for it.
struct AssetError {
  std::string message;
};

// Leaves `out` untouched for an absent or null key, which is how the default survives. Integers
// count as numbers too, so 5 is accepted as well as 5.0.
void ReadFloat(const nlohmann::json& doc, const char* key, float& out) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return;
  if (!it->is_number()) throw AssetError{std::string(key) + ": expected a number"};
  out = it->get<float>();
}

void ReadBool(const nlohmann::json& doc, const char* key, bool& out) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return;
  if (!it->is_boolean()) throw AssetError{std::string(key) + ": expected true or false"};
  out = it->get<bool>();
}

}  // namespace

std::shared_ptr<GameConfig> GameConfig::LoadFromText(const std::string& assetName, const std::string& text) {
  try {
    nlohmann::json doc = nlohmann::json::parse(text);
    if (!doc.is_object()) throw AssetError{"expected a JSON object"};
    // Held only by this local until the return, so a throw at a later key discards the half-filled
    // config along with the values already read.
    auto config = std::make_shared<GameConfig>();
    config->name = assetName;
    ReadFloat(doc, "outTubeDelta", config->outTubeDelta);
    ReadFloat(doc, "cubeMoveSpeed", config->cubeMoveSpeed);
    ReadFloat(doc, "cubeElevationHeight", config->cubeElevationHeight);
    ReadFloat(doc, "transferSpeedMultiplier", config->transferSpeedMultiplier);
    ReadBool(doc, "useAcceleration", config->useAcceleration);
    ReadFloat(doc, "accelerationCurve", config->accelerationCurve);
    ReadBool(doc, "enableTrailDuringTransfer", config->enableTrailDuringTransfer);
    ReadFloat(doc, "trailDuration", config->trailDuration);
    ReadFloat(doc, "trailWidth", config->trailWidth);
    ReadBool(doc, "enableTransferPathVisualization", config->enableTransferPathVisualization);
    ReadFloat(doc, "selectionAnimationDuration", config->selectionAnimationDuration);
    ReadFloat(doc, "movementAnimationDuration", config->movementAnimationDuration);
    // Only the name is stored here; `tubeVfx` itself is not touched by loading.
    if (auto it = doc.find("tubeVfx"); it != doc.end() && !it->is_null()) {
      if (!it->is_string()) throw AssetError{"tubeVfx: expected the effect template's name"};
      config->tubeVfxName = it->get<std::string>();
    }
    return config;
  } catch (const AssetError& e) {
    Engine::Debug::LogError("GameConfig {0}: {1}", assetName, e.message);
  } catch (const std::exception& e) {
    Engine::Debug::LogError("GameConfig {0}: {1}", assetName, e.what());
  }
  return nullptr;
}

std::shared_ptr<GameConfig> GameConfig::LoadFromResource(const Engine::ResourceFile& file) {
  return LoadFromText(file.name, file.text);
}

}  // namespace Korvane::Data
