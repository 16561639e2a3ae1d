#pragma once
// Free-standing picking and dragging of single cubes over the floor (the x-z plane), with the
// space key lining every cube up and R scattering them. Works on the cubes in the scene when
// it starts and on those handed to AddCube; it knows nothing of tubes or the board.

#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "game/board/Cube.h"

namespace Korvane::Block {

class CubeManager : public Engine::Component {
 public:
  static constexpr float kFloorLimit = 10.0f;    // |x| and |z| a drag may reach
  static constexpr float kClearance = 0.5f;      // room kept free around a dragged cube
  static constexpr float kRowSpacing = 2.0f;     // between sorted cubes
  static constexpr float kScatterExtent = 8.0f;  // R scatters within -8..8

  int cubeLayerMask = 1;  // the first layer only
  float selectionRadius = 1;
  Engine::Ref<Engine::Camera> mainCamera;
  bool isDragging = false;

  Engine::Event<Cube&> OnCubeSelected;
  Engine::Event<const std::vector<Cube*>&> OnCubesSorted;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void SelectCube(Cube* cube);
  void DeselectAllCubes();
  void SortCubes();
  void ResetCubes();
  void AddCube(Cube* cube);
  void RemoveCube(Cube* cube);
  // The live managed cubes, in the order they were added.
  std::vector<Cube*> GetAllCubes() const;
  Cube* GetSelectedCube() const { return selectedCube.get(); }
  bool IsCubeSelected(const Cube* cube) const { return cube && selectedCube.get() == cube; }
  bool IsValidPosition(Engine::Vector3 position) const;

 private:
  struct Managed {
    Engine::Ref<Cube> cube;
    Engine::Subscription selected, deselected, moved;
  };
  void Pick();
  void Drag();
  bool PointerRay(Engine::Ray& ray) const;
  static void HandleCubeSelected(Cube& cube);
  static void HandleCubeDeselected(Cube& cube);
  static void HandleCubeMoved(Cube& cube);

  std::vector<Managed> allCubes;
  Engine::Ref<Cube> selectedCube;
};

}  // namespace Korvane::Block
