/*
 * Works out where a tube's cells lie, fills them with cubes, lifts and lowers the top run of equal
 * cubes, and takes the tube through its states with their animations. Lines and placement points
 * are measured from the bottom point, so they are rebuilt after it moves. Filling asks for
 * Preparing, the next Update enters it, and the opening fall runs as a coroutine that finally asks
 * for Idle. RequestStateChange leaves a wish in a single slot, which Update checks against
 * CanTransitionTo; ChangeState acts at once and unchecked. spawnedCubes is packed from cell 0, so
 * its size doubles as the next free cell.
 */
#include "game/board/Tube.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"
#include "game/board/GameLinks.h"

namespace Korvane::Block {

using Engine::Color;
using Engine::Debug;
using Engine::Ease;
using Engine::Ref;
using Engine::Transform;
using Engine::Vector3;

namespace {

constexpr Color kSelectedTint{1, 1, 1, 0.8f};
// A completed tube keeps its colours (dimmed cubes read as disabled); its cubes hop once,
// bottom to top, instead.
constexpr float kCelebrateScale = 1.14f;
// Seconds between the starts of two neighbouring hops, not the length of a hop.
constexpr float kCelebrateStep = 0.06f;
// Fallback durations where no game configuration is reachable.
constexpr float kRestoreFallback = 0.3f;
constexpr float kIconFallback = 0.3f;
// Length of one cube's whole hop, up and down, when no configuration gives a duration.
constexpr float kDimFallback = 0.5f;
// The check mark sits on the lid (or, without one, this far below the out-of-tube point), small
// enough to leave the top cube in view.
constexpr float kIconBelowOutPoint = 1.25f;
constexpr float kIconScale = 0.9f;
constexpr float kDefaultOutTubeDelta = 1.0f;

// With a configuration present its one duration replaces whichever fallback was passed, so the
// restore, icon and celebration timings then all share the same base length.
float SelectionDuration(float fallback) {
  auto config = GameLinks::GameConfig();
  return config ? config->SelectionAnimationDuration() : fallback;
}

// Cubes ordered by their current height, lowest first (ties keep list order).
std::vector<Cube*> ByHeight(const std::vector<Ref<Cube>>& cubes) {
  std::vector<Cube*> sorted;
  for (const auto& c : cubes)
    if (c) sorted.push_back(c.get());
  // The sort has to be stable: at the start of the opening fall every cube sits at the same
  // out-of-tube point, and only list order still tells which is on top. Heights are local, so the
  // comparison holds for cubes under one parent.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](Cube* a, Cube* b) { return a->transform().localPosition.y < b->transform().localPosition.y; });
  return sorted;
}

}  // namespace

const char* TubeStateName(TubeState state) {
  switch (state) {
    case TubeState::Preparing:
      return "Preparing";
    case TubeState::Idle:
      return "Idle";
    case TubeState::Transferring:
      return "Transferring";
    case TubeState::Receiving:
      return "Receiving";
    case TubeState::Completed:
      return "Completed";
  }
  // Reached only by a value outside the enum, for instance one cast from a bad integer.
  return "Unknown";
}

const char* TubeVisibilityModeName(TubeVisibilityMode mode) {
  return mode == TubeVisibilityMode::Hidden ? "Hidden" : "Normal";
}

// --- geometry ---------------------------------------------------------------------------------

float Tube::CalculateTubeHeight() const { return cubeHeight * static_cast<float>(volume) + bottomOffset + topOffset; }

// This local y is used as a y in the tube's own space, which holds as long as the bottom point's
// parent sits unshifted and unscaled at the tube's origin. Without a bottom point, cells are
// measured from 0.
float Tube::BottomY() const { return bottomPoint ? bottomPoint->localPosition.y : 0.0f; }

// The body is centred on the tube's origin, so its lower edge is half the height below it. With
// the default fields the height is 1.4 * 4 + 0.2 + 0.2 = 6, and the point lands at 0.2 - 3 = -2.8.
// It must run again whenever volume, cubeHeight or an offset changes.
void Tube::PlaceBottomPoint() {
  if (bottomPoint) bottomPoint->localPosition = Vector3(0, bottomOffset - CalculateTubeHeight() / 2, 0);
}

// Stores the centre of each cell in tube space. With the bottom at -2.8 and cubes 1.4 high, the
// four centres are -2.1, -0.7, 0.7 and 2.1. Without a bottom point the list still gets one entry
// per cell, all zero, so index checks against its size keep working.
void Tube::CalculatePlacementPoints() {
  cubePlacementPoints.clear();
  for (int i = 0; i < volume; ++i) {
    cubePlacementPoints.push_back(
        bottomPoint ? Vector3(0, BottomY() + cubeHeight * static_cast<float>(i) + cubeHeight / 2, 0) : Vector3::zero());
  }
}

int Tube::GetAvailablePlacementCount() const { return std::max(0, volume - CurrentCubeCount()); }

// Cubes are packed without gaps, so the count is itself the index of the lowest free cell; -1
// means the tube is full.
int Tube::GetNextAvailablePlacementIndex() const { return CurrentCubeCount() < volume ? CurrentCubeCount() : -1; }

Vector3 Tube::GetNextAvailablePlacementPoint() const {
  int index = GetNextAvailablePlacementIndex();
  return index < 0 ? Vector3::zero() : GetCubePlacementPoint(index);
}

Vector3 Tube::GetNextAvailablePlacementPointWorld() const {
  Vector3 local = GetNextAvailablePlacementPoint();
  return local == Vector3::zero() ? Vector3::zero() : transform().TransformPoint(local);
}

std::vector<Vector3> Tube::GetAvailablePlacementPoints() const {
  std::vector<Vector3> points;
  for (size_t i = spawnedCubes.size(); i < cubePlacementPoints.size(); ++i) points.push_back(cubePlacementPoints[i]);
  return points;
}

bool Tube::IsPlacementPointAvailable(int index) const {
  return index >= CurrentCubeCount() && index < static_cast<int>(cubePlacementPoints.size());
}

Vector3 Tube::GetCubePlacementPoint(int index) const {
  if (index < 0 || index >= static_cast<int>(cubePlacementPoints.size())) return Vector3::zero();
  return cubePlacementPoints[static_cast<size_t>(index)];
}

// An index out of range becomes the local zero point, so the result is then the tube's own origin
// in the world, not the world's origin.
Vector3 Tube::GetCubePlacementPointWorld(int index) const {
  return transform().TransformPoint(GetCubePlacementPoint(index));
}

Vector3 Tube::GetCellPosition(int cellIndex) const { return GetCubePlacementPointWorld(cellIndex); }

// The lower face of the cell, half a cube below its placement point: cell 1 of a default tube has
// its contact at -1.4 and its centre at -0.7.
Vector3 Tube::GetCubeContactPoint(int cubeIndex) const {
  return Vector3(0, BottomY() + cubeHeight * static_cast<float>(cubeIndex), 0);
}

Vector3 Tube::GetBottomPointPosition() const { return bottomPoint ? bottomPoint->position() : transform().position(); }

float Tube::GetBottomPointY() const { return bottomPoint ? bottomPoint->localPosition.y : transform().position().y; }

float Tube::GetOutTubeDelta() const {
  auto config = GameLinks::GameConfig();
  return config ? config->OutTubeDelta() : kDefaultOutTubeDelta;
}

// Writes to the game configuration, not to this tube, so other tubes reading that configuration
// get the new distance too. Without a configuration the call does nothing.
void Tube::SetOutTubeDelta(float delta) {
  if (auto config = GameLinks::GameConfig()) config->SetOutTubeDelta(delta);
}

// Half the body height above the centre is the rim, and the delta goes on top of that: a default
// tube gives 3 + 1 = 4.
Vector3 Tube::GetOutTubeLocalPosition() const { return Vector3(0, CalculateTubeHeight() / 2 + GetOutTubeDelta(), 0); }

Vector3 Tube::GetOutTubePosition() const { return transform().TransformPoint(GetOutTubeLocalPosition()); }

// Inverse of the placement points: a local y of -2.1 gives (-2.1 + 2.8) / 1.4 = 0.5, which floors
// to cell 0. Only the height counts; a point far to the side still gets a cell.
int Tube::GetCellIndex(Vector3 worldPosition) const {
  if (!bottomPoint || cubeHeight <= 0) return -1;
  float localY = transform().InverseTransformPoint(worldPosition).y;
  float cell = std::floor((localY - BottomY()) / cubeHeight);
  // Tested as a float before the cast, because converting an out-of-range float to int is
  // undefined. Written as a negation so that NaN, which fails every comparison, also ends in -1.
  if (!(cell >= 0 && cell < static_cast<float>(volume))) return -1;
  return static_cast<int>(cell);
}

// Goes by where the cubes are now, not by their list index, so a cube lifted or falling above the
// tube does not occupy its cell. An invalid cell counts as occupied, which keeps callers from
// putting anything there.
bool Tube::IsCellOccupied(int cellIndex) const {
  if (cellIndex < 0 || cellIndex >= volume) return true;
  for (const auto& cube : spawnedCubes)
    if (cube && GetCellIndex(cube->transform().position()) == cellIndex) return true;
  return false;
}

// A tube just filled has its opening fall asked for but not begun (the state changes in its
// next update): it is preparing already, or the fall would pull back cubes lifted meanwhile.
bool Tube::FallPending() const { return stateChangeRequested && requestedState == TubeState::Preparing; }

bool Tube::CanBeSelected() const {
  return currentState == TubeState::Idle && !FallPending() && !isSelected && !isElevating;
}

// Has to stay in step with CanBeSelected: each condition refused there has its own text here, and
// the last line is reached exactly when that method returns true.
std::string Tube::GetSelectionStatusDescription() const {
  if (currentState == TubeState::Preparing || FallPending()) return "Cannot Select - Preparing";
  if (currentState == TubeState::Completed) return "Cannot Select - Completed";
  if (isSelected) return "Currently Selected";
  if (isElevating) return "Cannot Select - Elevating";
  if (currentState == TubeState::Transferring) return "Cannot Select - Transferring";
  if (currentState == TubeState::Receiving) return "Cannot Select - Receiving";
  return "Available for Selection";
}

// Rules for requested changes only. An idle tube may go anywhere, a preparing one must first
// become idle, and a completed one accepts no request at all; leaving Completed takes a direct
// ChangeState, as in ResetTube.
bool Tube::CanTransitionTo(TubeState to) const {
  switch (currentState) {
    case TubeState::Preparing:
      return to == TubeState::Idle;
    case TubeState::Idle:
      return true;
    case TubeState::Transferring:
    case TubeState::Receiving:
      return to == TubeState::Idle || to == TubeState::Completed;
    case TubeState::Completed:
      return false;
  }
  return false;
}

// --- set-up and filling -----------------------------------------------------------------------

void Tube::FindChildren() {
  // Only references still unset are looked up, so those assigned in the template win over the
  // names searched here.
  Transform& self = transform();
  if (!linesParent) linesParent = self.Find("lines");
  if (!cubesParent) cubesParent = self.Find("cubes");
  if (!bottomPoint) bottomPoint = self.Find("guide/BottomPoint");
  if (!tubeRenderer) tubeRenderer = gameObject().GetComponent<Engine::SpriteRenderer>();
  if (!hitBox) hitBox = gameObject().GetComponent<Engine::BoxCollider2D>();
  if (!hitBox) hitBox = &gameObject().AddComponent<Engine::BoxCollider2D>();
  if (!completeIcon)
    if (Transform* t = self.Find("CompleteIcon")) completeIcon = &t->gameObject();
  if (!cap)
    if (Transform* t = self.Find("Cap")) cap = &t->gameObject();
  if (!selectionGlow)
    if (Transform* t = self.Find("SelectionGlow")) selectionGlow = &t->gameObject();
}

// Runs once; later size changes go through SetVolume. The bottom point is placed before
// InitializeTube because lines and cells are measured from it. isInitialized is set last, so
// handlers of OnTubeInitialized still see IsInitialized() return false.
void Tube::Initialize() {
  if (isInitialized) return;
  FindChildren();
  PlaceBottomPoint();
  InitializeTube();
  isInitialized = true;
}

void Tube::ResizeBody() {
  Engine::Vector2 size(tubeWidth, CalculateTubeHeight());
  if (tubeRenderer) tubeRenderer->size = size;
  if (hitBox) hitBox->size = size;
}

void Tube::InitializeTube() {
  if (tubeRenderer) {
    ResizeBody();
    PlaceBottomPoint();
    RespawnLines();
    CalculatePlacementPoints();
  }
  RespawnLines();
  CalculatePlacementPoints();
  HideCompleteIcon();
  RefreshDebugDisplay();
  OnTubeInitialized.Invoke(*this);
}

void Tube::DestroyLines() {
  for (auto& line : spawnedLines)
    if (line) world().Destroy(*line);
  spawnedLines.clear();
}

void Tube::RespawnLines() {
  DestroyLines();
  if (!lineTemplate || !linesParent) return;
  // Lines separate neighbouring cells, hence one fewer than the volume and none at either end:
  // four cells of 1.4 from -2.8 get lines at -1.4, 0 and 1.4.
  for (int j = 1; j < volume; ++j) {
    Engine::GameObject* line = lineTemplate.Instantiate(linesParent.get());
    if (!line) continue;
    line->name = fmt::format("Line_{0}", j);
    line->transform().localPosition = Vector3(0, BottomY() + cubeHeight * static_cast<float>(j), 0);
    spawnedLines.emplace_back(line);
  }
}

// The handlers hold a bare pointer to this tube, so the subscriptions stored in the link must not
// outlive it. Every cube entering spawnedCubes needs this call, and every one leaving needs
// Unsubscribe.
void Tube::Subscribe(Cube& cube) {
  CubeLink link;
  link.cube = &cube;
  link.selected = cube.OnCubeSelected.Subscribe(
      [this](Cube& c) { Debug::Log("Cube {0} selected in tube {1}", c.GetCubeId(), gameObject().name); });
  link.deselected = cube.OnCubeDeselected.Subscribe(
      [this](Cube& c) { Debug::Log("Cube {0} deselected in tube {1}", c.GetCubeId(), gameObject().name); });
  cubeLinks_.push_back(std::move(link));
}

void Tube::Unsubscribe(Cube& cube) {
  // Also sweeps out links whose cube has been destroyed elsewhere, since nothing else would match
  // them again.
  std::erase_if(cubeLinks_, [&](const CubeLink& l) { return l.cube.get() == &cube || !l.cube; });
}

void Tube::DestroyCubes() {
  for (auto& cube : spawnedCubes) {
    if (!cube) continue;
    Unsubscribe(*cube);
    world().Destroy(cube->gameObject());
  }
  spawnedCubes.clear();
  topGroupCubes.clear();
  cubeLinks_.clear();
}

void Tube::InitializeWithData(const std::vector<std::shared_ptr<Data::TubeData>>& tubeData) {
  DestroyCubes();
  DestroyLines();
  HideCompleteIcon();
  // Listed top first: walk backwards so cubes pack from the bottom, skipping empty slots.
  int cell = 0;
  // Both the records and the values inside each are read backwards. Records {3, 0} and {1, 2} are
  // visited as 2, 1, 0, 3; the zero takes no cell, so cells 0 to 2 receive 2, 1 and 3.
  for (auto record = tubeData.rbegin(); record != tubeData.rend(); ++record) {
    if (!*record || !(*record)->blocks) continue;
    const std::vector<int>& blocks = *(*record)->blocks;
    for (auto v = blocks.rbegin(); v != blocks.rend(); ++v) {
      if (*v == 0) continue;
      // Values that no longer fit are dropped; stop walking once the tube is full.
      if (cell >= volume) break;
      SpawnCube(cell++, std::to_string(*v));
    }
  }
  IdentifyTopGroup(false);
  if (!spawnedCubes.empty()) {
    if (currentState != TubeState::Preparing) RequestStateChange(TubeState::Preparing);
  } else if (currentState != TubeState::Idle) {
    RequestStateChange(TubeState::Idle);
  }
}

// Appends to spawnedCubes whatever cellIndex says, so callers must spawn cells in order from 0 for
// list index and cell to stay equal.
void Tube::SpawnCube(int cellIndex, const std::string& cubeId) {
  if (!cubeTemplate || !cubesParent) return;
  if (cellIndex < 0 || cellIndex >= volume || CurrentCubeCount() >= volume) return;
  Engine::GameObject* obj = cubeTemplate.Instantiate(cubesParent.get());
  if (!obj) return;
  obj->name = fmt::format("Cube_{0}_{1}", cellIndex, cubeId);
  obj->transform().SetPosition(GetCubePlacementPointWorld(cellIndex));
  Cube* cube = obj->GetComponent<Cube>();
  if (!cube) return;
  cube->SetCubeId(cubeId);
  cube->Initialize();
  cube->SetBaseLayerIndex(cellIndex * 3 + 2);
  spawnedCubes.emplace_back(cube);
  Subscribe(*cube);
  OnCubeAdded.Invoke(*this, *cube);
  UpdateLayerOrder();
  IdentifyTopGroup(false);
}

void Tube::UpdateLayerOrder() {
  int k = 0;
  // Each cube is given a block of three layers, so its parts never mix with a neighbour's: bottom
  // to top the bases are 2, 5, 8 and 11.
  for (Cube* cube : ByHeight(spawnedCubes)) cube->SetBaseLayerIndex(3 * k++ + 2);
}

// --- top group and hidden mode ----------------------------------------------------------------

void Tube::IdentifyTopGroup(bool hasEffect) {
  topGroupCubes.clear();
  std::vector<Cube*> sorted = ByHeight(spawnedCubes);
  if (sorted.empty()) return;
  // By position, not by list index: cubes still flying out above the tube count as its top.
  const std::string topId = sorted.back()->GetCubeId();
  // Walks down from the highest cube while the id stays the same. Ids 1, 2, 3, 3 from the bottom
  // give the two upper cubes, top-most first, so back() is the lowest cube of the group. A single
  // cube of another id ends the run, even if topId occurs again below it.
  for (auto it = sorted.rbegin(); it != sorted.rend() && (*it)->GetCubeId() == topId; ++it)
    topGroupCubes.emplace_back(*it);
  if (autoUpdateVisibility) UpdateCubeVisibility(hasEffect);
}

// hasEffect matters only in hidden mode. RemoveCube asks for it so that cubes uncovered by a
// departure fade in, while filling, adding and selecting switch the covers at once. The top group
// must be up to date before this runs.
void Tube::UpdateCubeVisibility(bool hasEffect) {
  if (spawnedCubes.empty()) return;
  auto inTopGroup = [this](const Cube* c) {
    return std::any_of(topGroupCubes.begin(), topGroupCubes.end(), [c](const Ref<Cube>& t) { return t.get() == c; });
  };
  for (auto& cube : spawnedCubes) {
    if (!cube) continue;
    cube->gameObject().SetActive(true);
    if (visibilityMode == TubeVisibilityMode::Normal) {
      cube->SetQuestionActive(false);
    } else if (!inTopGroup(cube.get())) {
      cube->SetQuestionActive(true);
    } else if (hasEffect && cube->IsQuestionActive()) {
      // Only a covered cube fades in; one already showing its colour stays as it is.
      cube->SetQuestionActiveWithFade(false, kRevealFade);
    } else {
      cube->SetQuestionActive(false);
    }
  }
}

void Tube::SetVisibilityMode(TubeVisibilityMode mode) {
  if (mode == visibilityMode) return;
  visibilityMode = mode;
  UpdateCubeVisibility(false);
  RefreshDebugDisplay();
}

void Tube::ToggleVisibilityMode() {
  visibilityMode = IsHiddenMode() ? TubeVisibilityMode::Normal : TubeVisibilityMode::Hidden;
  UpdateCubeVisibility(false);
  RefreshDebugDisplay();
}

// --- selection --------------------------------------------------------------------------------

void Tube::SetBodyAlphaFromSelection() {
  if (tubeRenderer) tubeRenderer->color = isSelected ? kSelectedTint : Color::white();
  if (auto* glow = selectionGlow.get()) glow->SetActive(isSelected);
}

// The list index decides the cell, not the cube's present height, so a cube caught mid-flight
// still gets its proper resting place. The world point is turned into the space of the cube's
// parent, since that is what restLocalPosition is measured in.
void Tube::RefreshRestPositions() {
  for (size_t i = 0; i < spawnedCubes.size(); ++i) {
    Cube* c = spawnedCubes[i].get();
    if (!c) continue;
    Engine::Transform* parent = c->transform().parent();
    Vector3 cell = GetCubePlacementPointWorld(static_cast<int>(i));
    c->restLocalPosition = parent ? parent->InverseTransformPoint(cell) : cell;
  }
}

void Tube::Select() {
  // Preparing, Transferring and Receiving are not refused here; callers need to ask CanBeSelected
  // first, which covers them.
  if (isSelected || currentState == TubeState::Completed || isElevating) return;
  isSelected = true;
  SetBodyAlphaFromSelection();
  IdentifyTopGroup(false);
  // Must come before the lifting below, which works from these rest positions; AddCube does not
  // set them.
  RefreshRestPositions();
  isElevating = true;
  for (auto& cube : topGroupCubes) {
    if (!cube) continue;
    cube->SetHighlighted(true);
    cube->SetElevated(true);
  }
  StartElevationWatch();
  OnTubeSelected.Invoke(*this);
}

void Tube::StartElevationWatch() {
  // isElevating has to be true before the call, or no callback is attached. The watched cube is
  // the last of the group, its lowest.
  if (!isElevating || topGroupCubes.empty() || !topGroupCubes.back()) return;
  // Same start and end as the group's own tween of this frame: it only adds the callback.
  Ref<Tube> self(this);
  topGroupCubes.back()->SetElevated(isSelected, [self] {
    // The tween can finish after the tube has been destroyed, so the callback holds a Ref and
    // tests it instead of capturing this.
    if (!self) return;
    self->isElevating = false;
    if (self->showDebugInfo)
      Debug::Log("[TUBE DEBUG] Tube {0} last cube elevation completed - setting isElevating to false",
                 self->gameObject().name);
  });
}

void Tube::Deselect() {
  if (!isSelected) return;
  isSelected = false;
  SetBodyAlphaFromSelection();
  IdentifyTopGroup(false);
  RefreshRestPositions();
  // Set only to get StartElevationWatch past its first check. It is cleared again right after that
  // call, so lowering, unlike lifting, does not block the next selection.
  isElevating = true;
  for (auto& cube : topGroupCubes) {
    if (!cube) continue;
    cube->SetHighlighted(false);
    cube->SetElevated(false);
  }
  StartElevationWatch();
  isElevating = false;
  OnTubeDeselected.Invoke(*this);
}

void Tube::DeselectAdvanced(int keepTopCubesCount) {
  if (!isSelected) return;
  if (keepTopCubesCount <= 0) {
    Deselect();
    return;
  }
  isSelected = false;
  SetBodyAlphaFromSelection();
  IdentifyTopGroup(false);
  RefreshRestPositions();
  if (topGroupCubes.empty()) {
    isElevating = false;
    OnTubeDeselected.Invoke(*this);
    return;
  }
  if (static_cast<int>(topGroupCubes.size()) > keepTopCubesCount) {
    isElevating = true;
    StartElevationWatch();
  }
  for (auto& cube : topGroupCubes) {
    if (!cube) continue;
    cube->SetHighlighted(false);
    cube->SetElevated(false);
  }
  isElevating = false;
  OnTubeDeselected.Invoke(*this);
}

// --- single cubes -----------------------------------------------------------------------------

void Tube::RemoveCube(Cube* cube) {
  if (!cube) return;
  auto it =
      std::find_if(spawnedCubes.begin(), spawnedCubes.end(), [cube](const Ref<Cube>& c) { return c.get() == cube; });
  if (it == spawnedCubes.end()) return;
  // Indices above the gap drop by one while the cubes themselves stay where they are. Taking the
  // last cube of the list avoids any shift.
  spawnedCubes.erase(it);
  cube->restLocalPosition.reset();  // in flight: it rests nowhere until a tube takes it
  Unsubscribe(*cube);
  // Raised once the list and the subscriptions have let the cube go, so handlers already see the
  // reduced count. The cube is neither destroyed nor re-parented here; that is left to whoever
  // takes it.
  OnCubeRemoved.Invoke(*this, *cube);
  UpdateLayerOrder();
  IdentifyTopGroup(true);
}

void Tube::AddCube(Cube* cube) {
  // A full tube refuses silently. Nothing checks whether the cube still belongs to a tube, so
  // RemoveCube has to be called on the old one first, or both would list it.
  if (!cube || IsFull() || !cubesParent) return;
  // Read before the cube is appended, while the count still names the free cell.
  int cell = CurrentCubeCount();
  cube->transform().SetParent(cubesParent.get(), true);
  cube->transform().SetPosition(GetCubePlacementPointWorld(cell));
  spawnedCubes.emplace_back(cube);
  Subscribe(*cube);
  OnCubeAdded.Invoke(*this, *cube);
  UpdateLayerOrder();
  IdentifyTopGroup(false);
}

// --- completion -------------------------------------------------------------------------------

bool Tube::CheckCompletion() {
  // An empty or part-filled tube is never complete, even if all its cubes match. The check only
  // asks for the new state, so IsCompleted() can remain false until the next Update.
  if (spawnedCubes.empty() || CurrentCubeCount() != volume || !spawnedCubes.front()) return false;
  const std::string& id = spawnedCubes.front()->GetCubeId();
  for (const auto& cube : spawnedCubes)
    if (!cube || cube->GetCubeId() != id) return false;
  if (currentState != TubeState::Completed) RequestStateChange(TubeState::Completed);
  return true;
}

bool Tube::CheckAndUpdateCompletion() {
  bool completed = CheckCompletion();
  bool changed = false;
  if (completed && currentState != TubeState::Completed) {
    // Enters Completed now instead of waiting for Update, and without asking CanTransitionTo. The
    // request CheckCompletion has just left in the slot is refused at the next Update, as the tube
    // is completed by then.
    ChangeState(TubeState::Completed);
    changed = true;
  }
  if (showDebugInfo) {
    if (changed) {
      Debug::Log("[TUBE DEBUG] Tube {0}: Manual completion check - IsCompleted: {1}, State changed to: {2}",
                 gameObject().name, Engine::TF(completed), TubeStateName(currentState));
    } else {
      Debug::Log("[TUBE DEBUG] Tube {0}: Manual completion check - IsCompleted: {1}, CurrentState: {2}",
                 gameObject().name, Engine::TF(completed), TubeStateName(currentState));
    }
  }
  return completed;
}

// --- states -----------------------------------------------------------------------------------

void Tube::RequestStateChange(TubeState newState) {
  // Asking for the current state leaves the slot untouched, so a different request already waiting
  // there still goes ahead. Any other request replaces the waiting one.
  if (newState == currentState) return;
  stateChangeRequested = true;
  requestedState = newState;
}

void Tube::Update() {
  if (stateChangeRequested) {
    TubeState wanted = requestedState;
    // One slot: whether taken or refused, the request is spent.
    stateChangeRequested = false;
    requestedState = TubeState::Idle;
    // Comes after the slot is cleared because entering a state may file a new request:
    // StartPreparation on an empty tube asks for Idle, and clearing afterwards would lose that.
    if (CanTransitionTo(wanted)) ChangeState(wanted);
  }
  RefreshDebugDisplay();
}

void Tube::ChangeState(TubeState newState) {
  if (newState == currentState) return;
  // Recorded before OnStateEnter, which uses it to tell whether Idle is being entered from
  // Completed.
  previousState = currentState;
  currentState = newState;
  isTransferring = newState == TubeState::Transferring;
  isReceiving = newState == TubeState::Receiving;
  RefreshDebugDisplay();
  // Handlers see the new state and flags, but its entry work has not run yet. One that wants a
  // further state should request it, so that this entry finishes first.
  OnStateChanged.Invoke(*this);
  OnStateEnter(newState);
}

void Tube::OnStateEnter(TubeState state) {
  switch (state) {
    case TubeState::Preparing:
      StartPreparation();
      break;
    case TubeState::Idle:
      transferProgress = 0;
      totalTransferAmount = 0;
      if (previousState == TubeState::Completed) {
        TintCubeBodies(Color::white(), SelectionDuration(kRestoreFallback));
        if (cap) cap->SetActive(false);
      }
      SetBodyAlphaFromSelection();
      break;
    case TubeState::Transferring:
      OnTransferStarted.Invoke(*this);
      SetBodyAlphaFromSelection();
      break;
    case TubeState::Receiving:
      OnReceivingStarted.Invoke(*this);
      break;
    case TubeState::Completed:
      EnterCompleted();
      break;
  }
}

void Tube::TintCubeBodies(Color color, float duration) {
  for (auto& cube : spawnedCubes) {
    if (!cube) continue;
    if (Engine::SpriteRenderer* body = cube->BodyRenderer())
      Engine::DOColor(*body, color, duration)->SetEase(Ease::OutQuad)->SetUpdate(true);
  }
}

void Tube::EnterCompleted() {
  OnCompletionAchieved.Invoke(*this);
  // Shown before the cap starts to move, because the icon takes its height from the cap's
  // position. The cube celebration is started from there as well, so a tube without an icon has
  // none.
  if (completeIcon) ShowCompleteIcon();
  if (cap) {
    GameLinks::PlayMediumImpact();
    cap->SetActive(true);
    PlayCapAnimation();
    if (showDebugInfo)
      Debug::Log("[TUBE DEBUG] Tube {0}: Cap animation started - fly up and bounce back effect with haptic feedback",
                 gameObject().name);
  }
  auto config = GameLinks::GameConfig();
  if (config && config->TubeVfx()) {
    Engine::GameObject* fx = config->TubeVfx().Instantiate(&transform());
    if (fx) {
      fx->transform().SetPosition(GetBottomPointPosition());
      fx->transform().SetRotation(Engine::Quaternion::Euler(-90, 0, 0));
      StartCoroutine(DestroyLater(fx, 2.0f));
    }
  }
}

void Tube::ShowCompleteIcon() {
  Transform& icon = completeIcon->transform();
  Vector3 at = icon.position();
  // Only the height is changed. For an unscaled default tube at the origin with no cap, this is 4
  // - 1.25 = 2.75, just under the rim at 3.
  at.y = cap ? cap->transform().position().y : GetOutTubePosition().y - kIconBelowOutPoint;
  icon.SetPosition(at);
  completeIcon->SetActive(true);
  icon.localScale = Vector3::zero();
  auto* sprite = completeIcon->GetComponent<Engine::SpriteRenderer>();
  if (!sprite) sprite = &completeIcon->AddComponent<Engine::SpriteRenderer>();
  sprite->color.a = 0;
  float duration = SelectionDuration(kIconFallback);
  Engine::DOScale(icon, kIconScale, duration)->SetEase(Ease::OutBack)->SetUpdate(true);
  // Fades in over four fifths of the growth time, 0.24 of 0.3 seconds with the fallback, so the
  // icon is fully opaque before it stops growing.
  Engine::DOFade(*sprite, 1.0f, duration * 0.8f)->SetEase(Ease::OutQuad)->SetUpdate(true);
  GameLinks::PlayFinishTubeSound();
  CelebrateCubes(SelectionDuration(kDimFallback));
}

// Each hop starts one step after the cube below it: delays of 0, 0.06, 0.12 and 0.18 seconds. With
// a duration of 0.5 the fourth cube is done at 0.68. Cubes without a body renderer are skipped and
// add no delay.
void Tube::CelebrateCubes(float duration) {
  float delay = 0;
  for (auto& cube : spawnedCubes) {
    Engine::SpriteRenderer* body = cube ? cube->BodyRenderer() : nullptr;
    if (!body) continue;
    Transform& t = body->transform();
    // Tweens already running on this transform are stopped first, so that no older scaling
    // competes with the hop.
    Engine::Tweens::Kill(&t);
    const Vector3 rest = t.localScale;
    Engine::Tweens::Sequence()
        ->AppendInterval(delay)
        ->Append(Engine::DOScale(t, rest * kCelebrateScale, duration * 0.5f)->SetEase(Ease::OutQuad))
        ->Append(Engine::DOScale(t, rest, duration * 0.5f)->SetEase(Ease::InQuad))
        ->SetUpdate(true);
    Engine::DOColor(*body, Color::white(), duration)->SetEase(Ease::OutQuad)->SetUpdate(true);
    delay += kCelebrateStep;
  }
}

void Tube::HideCompleteIcon() {
  if (!completeIcon) return;
  completeIcon->SetActive(false);
  // Not reached when the tube has no icon. In InitializeWithData the old cubes are gone by this
  // point, so it tints nothing there.
  TintCubeBodies(Color::white(), SelectionDuration(kRestoreFallback));
}

void Tube::PlayCapAnimation() {
  Transform& t = cap->transform();
  // The animation ends on the height and scale read here, so the cap must be at rest when it
  // starts. The scale has to be read before the next step sets it to zero. The six parts together
  // last 0.85 seconds.
  const float y = t.localPosition.y;
  const Vector3 scale = t.localScale;
  t.localScale = Vector3::zero();
  // Drops in, hops up and lands with a little squash.
  Engine::Tweens::Sequence()
      ->Append(Engine::DOScale(t, scale, 0.2f)->SetEase(Ease::OutBack))
      ->Append(Engine::DOLocalMoveY(t, y + 2, 0.15f)->SetEase(Ease::OutQuad))
      ->Append(Engine::DOLocalMoveY(t, y, 0.2f)->SetEase(Ease::InQuad))
      ->Append(Engine::DOScale(t, scale * 0.8f, 0.1f)->SetEase(Ease::OutQuad))
      ->Append(Engine::DOScale(t, scale * 1.1f, 0.1f)->SetEase(Ease::OutQuad))
      ->Append(Engine::DOScale(t, scale, 0.1f)->SetEase(Ease::OutQuad))
      ->SetUpdate(true);
}

Engine::Routine Tube::DestroyLater(Ref<Engine::GameObject> obj, float seconds) {
  co_await Engine::WaitForSeconds(seconds);
  // Tested after the wait, because the object may have been destroyed in the meantime, for example
  // along with the tube it hangs under.
  if (obj) world().Destroy(*obj);
}

// --- the opening fall -------------------------------------------------------------------------

void Tube::StartPreparation() {
  if (spawnedCubes.empty()) {
    // The request survives because Update empties the slot before it enters Preparing; the tube
    // then becomes idle one update later.
    if (currentState != TubeState::Idle) RequestStateChange(TubeState::Idle);
    return;
  }
  Vector3 out = GetOutTubePosition();
  for (auto& cube : spawnedCubes)
    if (cube) cube->transform().SetPosition(out);
  // A fall still running for an earlier filling would end this one early.
  if (preparation_) StopCoroutine(preparation_);
  preparation_ = StartCoroutine(PreparationRoutine());
}

Engine::Routine Tube::PreparationRoutine() {
  // A copy, since spawnedCubes may change while the routine is suspended. Its Refs are tested
  // again at each turn because a cube can be destroyed during a wait.
  std::vector<Ref<Cube>> cubes = spawnedCubes;
  for (size_t i = 0; i < cubes.size(); ++i) {
    if (!cubes[i]) continue;
    // In the tube's own space: a tube that moves meanwhile (the board laid out again for a
    // resized window) takes its falling cubes with it.
    Engine::Transform& t = cubes[i]->transform();
    Vector3 cell = GetCubePlacementPointWorld(static_cast<int>(i));
    if (Transform* parent = t.parent()) cell = parent->InverseTransformPoint(cell);
    Engine::DOLocalMove(t, cell, kFallDuration)
        ->SetEase(Ease::OutBounce)
        ->SetUpdate(true);
    co_await Engine::WaitForSeconds(kFallDelay);
  }
  GameLinks::PlayMoveBallSound();
  // Counts from one delay after the last cube was released. With four cubes the releases are at 0,
  // 0.15, 0.3 and 0.45 seconds, and the last lands at 1.45. The loop ends at 0.6, so Idle is
  // requested at 1.75, when every cube has landed.
  co_await Engine::WaitForSeconds(kFallDuration + kFallDelay);
  if (currentState != TubeState::Idle) RequestStateChange(TubeState::Idle);
  Debug::Log("[TUBE DEBUG] Tube {0}: Preparation sequence completed, transitioning to Idle", gameObject().name);
}

// --- the rest ---------------------------------------------------------------------------------

void Tube::UpdateTransferProgress(int progress, int total) {
  transferProgress = progress;
  totalTransferAmount = total;
  RefreshDebugDisplay();
}

void Tube::CompleteTransfer() {
  if (currentState != TubeState::Transferring) return;
  OnTransferCompleted.Invoke(*this);
  // Checked again because a handler of the event above may have changed the state directly. The
  // event is raised while the tube is still Transferring.
  if (currentState != TubeState::Idle) RequestStateChange(TubeState::Idle);
}

void Tube::CompleteReceiving() {
  if (currentState != TubeState::Receiving) return;
  OnReceivingCompleted.Invoke(*this);
  // If a handler has completed the tube directly, this request is still filed, but Update refuses
  // it because Completed accepts none.
  if (currentState != TubeState::Idle) RequestStateChange(TubeState::Idle);
}

// Cubes already inside are neither moved nor removed, so the volume should be set before filling.
// Zero and negative values are ignored. Going from 4 to 5 cells raises a default tube's height
// from 6 to 7.4 and lowers its bottom point from -2.8 to -3.5.
void Tube::SetVolume(int newVolume) {
  if (newVolume <= 0) return;
  volume = newVolume;
  ResizeBody();
  // The body's height changed, so its bottom edge moved: keep cell 0 on it.
  PlaceBottomPoint();
  RespawnLines();
  CalculatePlacementPoints();
}

void Tube::SetPosition(Vector3 newPos) {
  if (!bottomPoint) return;
  // Places the tube so that its bottom point, not its centre, lands on newPos. The offset is
  // turned by the tube's rotation first; upright, with the point at -2.8, the tube's centre goes
  // 2.8 above newPos.
  transform().SetPosition(newPos - transform().rotation() * bottomPoint->localPosition);
}

void Tube::ResetTube() {
  DestroyCubes();
  DestroyLines();
  if (cap) cap->SetActive(false);
  // Direct, because a completed tube would refuse a request. The cubes are destroyed before this,
  // so entering Idle has none left to tint.
  if (currentState != TubeState::Idle) ChangeState(TubeState::Idle);
  RefreshDebugDisplay();
  if (showDebugInfo) Debug::Log("[TUBE DEBUG] Tube {0} reset to idle state", gameObject().name);
}

void Tube::OnValidate() {
  if (volume < 1) volume = 1;
  if (cubeHeight <= 0) cubeHeight = 1;
}

void Tube::OnDestroy() {
  // The cubes may outlive the tube (the board re-parents them); they must not call back here.
  cubeLinks_.clear();
}

// One-way copies, refreshed on every update and after state changes; writing to the display fields
// has no effect on the tube.
void Tube::RefreshDebugDisplay() {
  currentStateDisplay = TubeStateName(currentState);
  previousStateDisplay = TubeStateName(previousState);
  isTransferringDisplay = isTransferring;
  isReceivingDisplay = isReceiving;
  transferProgressDisplay = transferProgress;
  totalTransferAmountDisplay = totalTransferAmount;
  canBeSelectedDisplay = CanBeSelected();
  selectionStatusDisplay = GetSelectionStatusDescription();
  isElevatingDisplay = isElevating;
  elevationProgressDisplay = isElevating ? "In Progress" : "Completed";
  visibilityModeDisplay = TubeVisibilityModeName(visibilityMode);
  isHiddenModeDisplay = IsHiddenMode();
}

}  // namespace Korvane::Block
