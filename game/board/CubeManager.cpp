/*
 * Turns pointer and key input into cube selection and movement. A press casts a ray from the
 * camera to pick a cube, and holding the button projects the pointer onto the floor and asks the
 * selected cube to move there if the spot is free. Cubes perform the motion themselves through
 * MoveTo, which ignores requests while one is under way. Each managed entry ties a cube to its
 * event subscriptions, and cubes are held through references that are tested before use.
 */
#include "game/board/CubeManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/World.h"

namespace Korvane::Block {

using Engine::Vector3;

// An assigned camera wins, then the main one, then whichever the world search finds.
void CubeManager::Awake() {
  if (!mainCamera) mainCamera = Engine::Camera::main();
  if (!mainCamera) mainCamera = world().FindObjectOfType<Engine::Camera>();
}

void CubeManager::Start() {
  for (Cube* cube : world().FindObjectsOfType<Cube>()) AddCube(cube);
}

void CubeManager::Update() {
  // The branches exclude one another, so the frame of the press only picks and dragging begins on
  // a later frame. The keys below are read regardless of the pointer.
  if (Engine::EventSystem::PressReachesWorld(world())) {
    Pick();
  } else if (Engine::Input::GetMouseButton(0) && isDragging) {
    Drag();
  } else if (Engine::Input::GetMouseButtonUp(0)) {
    isDragging = false;
  }
  if (Engine::Input::GetKeyDown(Engine::Key::Space)) SortCubes();
  if (Engine::Input::GetKeyDown(Engine::Key::R)) ResetCubes();
}

void CubeManager::OnDestroy() {
  // Subscriptions on cubes that are already gone are harmless to drop.
  allCubes.clear();
  selectedCube.reset();
}

// Without a camera it returns false and leaves the ray untouched, so callers must check the
// result.
bool CubeManager::PointerRay(Engine::Ray& ray) const {
  Engine::Camera* cam = mainCamera.get();
  if (!cam) return false;
  Vector3 p = Engine::Input::mousePosition();
  ray = cam->ScreenPointToRay({p.x, p.y});
  return true;
}

void CubeManager::Pick() {
  Engine::Ray ray;
  if (!PointerRay(ray)) return;
  Engine::RaycastHit hit;
  Cube* cube = nullptr;
  // The collider may sit on a child object, so the cube is sought upwards from whatever was hit.
  if (Engine::Physics::Raycast(ray, hit, Engine::Physics::kInfinity, cubeLayerMask) && hit.transform)
    cube = hit.transform->gameObject().GetComponentInParent<Cube>();
  if (cube) {
    SelectCube(cube);
    isDragging = true;
  } else {
    DeselectAllCubes();
  }
}

void CubeManager::Drag() {
  Cube* cube = selectedCube.get();
  if (!cube) return;
  Engine::Ray ray;
  if (!PointerRay(ray)) return;
  // The floor: the horizontal plane through the origin. Parallel rays and rays pointing away
  // never meet it.
  if (std::fabs(ray.direction.y) < 1e-6f) return;
  // Solves origin.y + distance * direction.y = 0. From height 10 with a direction y of -0.5 the
  // floor lies 20 along the ray; a negative result means it is behind.
  float distance = -ray.origin.y / ray.direction.y;
  if (distance < 0) return;
  Vector3 point = ray.GetPoint(distance);
  // Only x and z follow the pointer; the cube keeps its height. As MoveTo refuses calls during a
  // move, a fast drag is followed in successive steps.
  Vector3 target{point.x, cube->transform().position().y, point.z};
  if (IsValidPosition(target)) cube->MoveTo(target);
}

bool CubeManager::IsValidPosition(Vector3 position) const {
  // The limits themselves are allowed: x = 10 passes, 10.1 does not.
  if (position.x < -kFloorLimit || position.x > kFloorLimit || position.z < -kFloorLimit || position.z > kFloorLimit)
    return false;
  const Cube* picked = selectedCube.get();
  for (Engine::Collider* c : Engine::Physics::OverlapSphere(position, kClearance, cubeLayerMask)) {
    // The picked cube's own volumes (on it or on its children) never block it.
    if (picked && c->gameObject().GetComponentInParent<Cube>() == picked) continue;
    return false;
  }
  return true;
}

void CubeManager::SelectCube(Cube* cube) {
  if (!cube) return;
  Cube* previous = selectedCube.get();
  // Picking the current cube again skips the Deselect, but the event below is still raised.
  if (previous && previous != cube) previous->Deselect();
  selectedCube = cube;
  OnCubeSelected.Invoke(*cube);
}

void CubeManager::DeselectAllCubes() {
  if (Cube* cube = selectedCube.get()) cube->Deselect();
  selectedCube.reset();
}

void CubeManager::SortCubes() {
  std::vector<Cube*> cubes = GetAllCubes();
  if (cubes.empty()) return;
  // Cubes with equal x keep the order in which they were added.
  std::stable_sort(cubes.begin(), cubes.end(),
                   [](Cube* a, Cube* b) { return a->transform().position().x < b->transform().position().x; });
  const int n = static_cast<int>(cubes.size());
  for (int i = 0; i < n; ++i) {
    Cube* cube = cubes[static_cast<size_t>(i)];
    // Centres the row on x = 0: three cubes go to -2, 0 and 2, four to -3, -1, 1 and 3.
    float x = static_cast<float>(2 * i + 1 - n) * (kRowSpacing / 2);
    cube->MoveTo({x, cube->transform().position().y, 0});
  }
  // Raised once the moves have been requested, not when the cubes arrive.
  OnCubesSorted.Invoke(cubes);
}

// Each cube gets its own random x and z and keeps its height; spots are not checked against other
// cubes.
void CubeManager::ResetCubes() {
  for (Cube* cube : GetAllCubes()) {
    float x = Engine::Random::Range(-kScatterExtent, kScatterExtent);
    float z = Engine::Random::Range(-kScatterExtent, kScatterExtent);
    cube->MoveTo({x, cube->transform().position().y, z});
  }
}

void CubeManager::AddCube(Cube* cube) {
  if (!cube) return;
  // A second entry for the same cube would subscribe again and log each of its events twice.
  for (auto& m : allCubes)
    if (m.cube.get() == cube) return;
  Managed m;
  m.cube = cube;
  m.selected = cube->OnCubeSelected.Subscribe(&CubeManager::HandleCubeSelected);
  m.deselected = cube->OnCubeDeselected.Subscribe(&CubeManager::HandleCubeDeselected);
  m.moved = cube->OnCubeMoved.Subscribe(&CubeManager::HandleCubeMoved);
  allCubes.push_back(std::move(m));
}

void CubeManager::RemoveCube(Cube* cube) {
  if (!cube) return;
  auto it = std::find_if(allCubes.begin(), allCubes.end(), [cube](const Managed& m) { return m.cube.get() == cube; });
  if (it == allCubes.end()) return;
  allCubes.erase(it);  // the subscriptions go with it
  // The selection is dropped without calling Deselect, so the cube raises no event here.
  if (selectedCube.get() == cube) selectedCube.reset();
}

// Builds a fresh list without destroyed cubes, whose entries stay in allCubes. Callers can
// therefore iterate while the managed list changes.
std::vector<Cube*> CubeManager::GetAllCubes() const {
  std::vector<Cube*> out;
  out.reserve(allCubes.size());
  for (const auto& m : allCubes)
    if (Cube* c = m.cube.get()) out.push_back(c);
  return out;
}

void CubeManager::HandleCubeSelected(Cube& cube) { Engine::Debug::Log("Cube selected: {0}", cube.name()); }
void CubeManager::HandleCubeDeselected(Cube& cube) { Engine::Debug::Log("Cube deselected: {0}", cube.name()); }
void CubeManager::HandleCubeMoved(Cube& cube) {
  Engine::Debug::Log("Cube moved: {0} to {1}", cube.name(), cube.transform().position());
}

}  // namespace Korvane::Block
