#pragma once
// Tuning values for cube motion and the effects around tubes. A new configuration holds the
// defaults the motion code also falls back to when no configuration is reachable.

#include <memory>
#include <string>

#include "engine/Prefab.h"

namespace Engine {
struct ResourceFile;
}

namespace Korvane::Data {

class GameConfig {
 public:
  std::string name;

  float outTubeDelta = 1.0f;
  float cubeMoveSpeed = 5.0f;  // kept for the asset; nothing reads it
  float cubeElevationHeight = 0.75f;
  float transferSpeedMultiplier = 1.0f;
  bool useAcceleration = true;
  float accelerationCurve = 2.0f;
  bool enableTrailDuringTransfer = true;
  float trailDuration = 0.5f;  // kept for the asset; nothing reads it
  float trailWidth = 0.1f;     // kept for the asset; nothing reads it
  bool enableTransferPathVisualization = true;
  Engine::Prefab tubeVfx;
  float selectionAnimationDuration = 0.2f;
  float movementAnimationDuration = 0.8f;
  // The effect template's name as the asset gives it; the scene binds `tubeVfx` from it.
  std::string tubeVfxName;

  float OutTubeDelta() const { return outTubeDelta; }
  float CubeMoveSpeed() const { return cubeMoveSpeed; }
  float CubeElevationHeight() const { return cubeElevationHeight; }
  float TransferSpeedMultiplier() const { return transferSpeedMultiplier; }
  bool UseAcceleration() const { return useAcceleration; }
  float AccelerationCurve() const { return accelerationCurve; }
  bool EnableTrailDuringTransfer() const { return enableTrailDuringTransfer; }
  float TrailDuration() const { return trailDuration; }
  float TrailWidth() const { return trailWidth; }
  bool EnableTransferPathVisualization() const { return enableTransferPathVisualization; }
  const Engine::Prefab& TubeVfx() const { return tubeVfx; }
  float SelectionAnimationDuration() const { return selectionAnimationDuration; }
  float MovementAnimationDuration() const { return movementAnimationDuration; }

  void SetOutTubeDelta(float v) { outTubeDelta = v; }
  void SetCubeMoveSpeed(float v) { cubeMoveSpeed = v; }
  void SetCubeElevationHeight(float v) { cubeElevationHeight = v; }
  void SetSelectionAnimationDuration(float v) { selectionAnimationDuration = v; }
  void SetMovementAnimationDuration(float v) { movementAnimationDuration = v; }
  void SetTransferSpeedMultiplier(float v) { transferSpeedMultiplier = v; }
  void SetUseAcceleration(bool v) { useAcceleration = v; }
  void SetAccelerationCurve(float v) { accelerationCurve = v; }
  void SetEnableTrailDuringTransfer(bool v) { enableTrailDuringTransfer = v; }
  void SetTrailDuration(float v) { trailDuration = v; }
  void SetTrailWidth(float v) { trailWidth = v; }
  void SetEnableTransferPathVisualization(bool v) { enableTransferPathVisualization = v; }
  void SetTubeVfx(Engine::Prefab v) { tubeVfx = std::move(v); }

  // From the JSON asset: an object keyed by the field names above; absent keys keep their
  // defaults, "tubeVfx" names the effect template. None, with an error line, for a key of the
  // wrong type or text that is not an object.
  static std::shared_ptr<GameConfig> LoadFromText(const std::string& assetName, const std::string& text);
  static std::shared_ptr<GameConfig> LoadFromResource(const Engine::ResourceFile& file);
};

}  // namespace Korvane::Data
