/*
 * Runs the tube board: spawns tubes from level records, turns presses into selections and moves,
 * flies the cubes and detects the win. Update() feeds presses to HandleTubeClick(), which moves,
 * queues or reselects on a second tap. TransferCubes() books an open move and starts one FlyCube()
 * per cube; the last landing closes the move, asks both tubes to go Idle and checks completion.
 * Undo records hold indices into spawnedTubes, so clearing the board clears them too. InitBoard()
 * must have subscribed before level events can arrive, and StartGame() does nothing without
 * levelData.
 */
#include "game/board/BoardManager.h"

#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Physics2D.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "game/board/GameLinks.h"
#include "game/board/TutorialWords.h"
#include "game/managers/GameManager.h"
#include "game/managers/LevelManager.h"
#include "platform/haptics/Haptics.h"

namespace Korvane::Managers {

using Block::Cube;
using Block::Tube;
using Block::TubeState;
using Block::TubeVisibilityMode;
using Engine::Debug;
using Engine::Ref;
using Engine::TF;
using Engine::Vector3;

namespace {
// Fallbacks for when no game manager or configuration is reachable.
constexpr float kMovementAnimationDuration = 0.8f;
constexpr float kTransferSpeedMultiplier = 1.0f;
constexpr float kAccelerationCurve = 2.0f;
// Seconds between the starts of successive cubes in one move. With flights of 0.8 s, the third
// cube starts at 0.2 s and lands at about 1.0 s.
constexpr float kCubeDelay = 0.1f;
constexpr int kWinCoinReward = 100;
// 6 steps of 1/60 s add up to a hair under 0.1 in floats; the flights must not take a frame more.
constexpr float kTimeSlack = 1e-5f;
}  // namespace

// --- configuration at the moment of use ------------------------------------------------------

float BoardManager::FlightDuration() const {
  auto config = Block::GameLinks::GameConfig();
  float duration = config ? config->movementAnimationDuration : kMovementAnimationDuration;
  float speed = config ? config->transferSpeedMultiplier : kTransferSpeedMultiplier;
  // A speed of 2 halves 0.8 s to 0.4 s. Zero or a negative speed would give an endless or negative
  // time, so the plain duration is used then.
  return speed > 0 ? duration / speed : duration;
}
bool BoardManager::UseAcceleration() const {
  auto config = Block::GameLinks::GameConfig();
  return config ? config->useAcceleration : true;
}
float BoardManager::AccelerationCurve() const {
  auto config = Block::GameLinks::GameConfig();
  return config ? config->accelerationCurve : kAccelerationCurve;
}
bool BoardManager::TrailDuringTransfer() const {
  auto config = Block::GameLinks::GameConfig();
  return config ? config->enableTrailDuringTransfer : true;
}
bool BoardManager::PathVisualization() const {
  auto config = Block::GameLinks::GameConfig();
  return config ? config->enableTransferPathVisualization : true;
}

float BoardManager::VisibleWidth() {
  Engine::Camera* cam = Engine::Camera::main();
  if (!cam || !cam->orthographic) return 10.0f;
  // orthographicSize is half the view's height: size 5 at aspect 0.5 gives a width of 5 units.
  return 2 * cam->orthographicSize * cam->aspect();
}

int BoardManager::ObjectCount(const Engine::Transform* row) { return row ? row->childCount() : 0; }

// --- level hook-up ---------------------------------------------------------------------------

void BoardManager::InitBoard() {
  GameManager* gm = GameManager::Instance();
  LevelManager* lm = gm ? gm->GetLevelManager() : nullptr;
  // Calling again with the same manager subscribes nothing new. For another manager the old
  // subscriptions are dropped first, so a level load is not handled twice.
  if (lm && subscribedLevelManager_.get() != lm) {
    levelSubs_.clear();
    levelSubs_.push_back(lm->OnLevelLoaded.Subscribe([this](auto level) { OnLevelLoaded(std::move(level)); }));
    levelSubs_.push_back(lm->OnLevelCompleted.Subscribe([](auto) {}));
    levelSubs_.push_back(lm->OnLevelFailed.Subscribe([](auto) {}));
    subscribedLevelManager_ = Ref<LevelManager>(lm);
  }
  // Picks up a level that was loaded before the subscription existed; level data already held is
  // kept.
  if (!levelData && lm && lm->TotalLevelCount() != 0 && lm->CurrentLevel()) levelData = lm->CurrentLevel();
}

void BoardManager::OnLevelLoaded(std::shared_ptr<const Data::LevelData> data) {
  levelData = std::move(data);
  ClearBoard();
  addTubeUsageCount = 0;
  // Decided here, before any tube exists, because SpawnLevel() applies the flag to the tubes it
  // makes. Loading leaves the board empty until StartGame() or ResetLevel() spawns them.
  SetHiddenModeBasedOnLevelIndex();
  SetHiddenModeForLevel();
}

void BoardManager::OnDestroy() {
  // The handlers capture this object, so their subscriptions must end with it even if the level
  // manager or the tubes live on.
  levelSubs_.clear();
  tubeLinks_.clear();
  pendingSubscription_.Reset();
}

// --- building --------------------------------------------------------------------------------

void BoardManager::StartGame() {
  if (!levelData) return;
  // SpawnLevel() only appends, so tubes from an earlier game must go first.
  ClearBoard();
  SpawnLevel();
  GameManager* gm = GameManager::Instance();
  Debug::Log("StartGame: Checking tutorial activation. GameManager.Instance: {0}", TF(gm != nullptr));
  if (!gm) {
    Debug::LogWarning("StartGame: GameManager.Instance is null, cannot start tutorial or show messages");
    return;
  }
  int n = gm->currentGameLevel;
  Debug::Log("StartGame: Current level: {0}", n);
  if (n == 1) {
    Debug::Log("StartGame: Level 1 detected, starting tutorial");
    StartTutorial();
  } else if (n == 2) {
    Debug::Log("StartGame: Level 2 detected, showing color rule message");
    ShowLevel2Message();
  } else {
    Debug::Log("StartGame: Level {0} detected, no special messages needed", n);
  }
}

void BoardManager::SpawnLevel() {
  moveCount_ = 0;
  if (!levelData || !levelData->Tubes() || levelData->Tubes()->empty()) return;
  const auto& records = *levelData->Tubes();
  // Seven tubes make (7 + 1) / 2 = 4 above and 3 below; four or fewer stay in one row.
  size_t n = records.size();
  // Up to four tubes stand in the centre row; more share the upper and lower rows, the upper
  // taking the odd one.
  size_t upper = n <= 4 ? n : (n + 1) / 2;
  // Frames the view before any tube is placed, since SpawnRow() spreads its slots over
  // VisibleWidth(), which the framing may change.
  if (frameRows) frameRows(static_cast<int>(upper), n > 4);
  if (n <= 4) {
    SpawnRow(records, rowCenter.get());
  } else {
    SpawnRow({records.begin(), records.begin() + static_cast<std::ptrdiff_t>(upper)}, rowUp.get());
    SpawnRow({records.begin() + static_cast<std::ptrdiff_t>(upper), records.end()}, rowDown.get());
  }
  SetHiddenModeForLevel();
}

Tube* BoardManager::SpawnTubeObject(Engine::Transform* row, Vector3 localPosition) {
  if (!tubeTemplate) return nullptr;
  Engine::GameObject* obj = tubeTemplate.Instantiate(world(), row);
  if (!obj) return nullptr;
  obj->transform().localPosition = localPosition;
  return obj->GetComponent<Tube>();
}

void BoardManager::AttachTube(Tube& tube, std::shared_ptr<Data::TubeData> record) {
  tube.Initialize();
  // The record goes in after Initialize() and before the handlers are attached and the tube is
  // listed, so the board does not react to the tube while it is being filled.
  tube.InitializeWithData({std::move(record)});
  TubeLink link;
  link.tube = Ref<Tube>(tube);
  link.selected = tube.OnTubeSelected.Subscribe([this](Tube& t) { OnTubeSelected(t); });
  link.deselected = tube.OnTubeDeselected.Subscribe([this](Tube& t) { OnTubeDeselected(t); });
  tubeLinks_.push_back(std::move(link));
  // Appending leaves the indices of earlier tubes as they were, so undo records made before a tube
  // was added still point at the right ones.
  spawnedTubes.emplace_back(tube);
}

void BoardManager::SpawnRow(const std::vector<std::shared_ptr<Data::TubeData>>& records, Engine::Transform* row) {
  float w = VisibleWidth();
  const int m = static_cast<int>(records.size());
  for (int i = 0; i < m; ++i) {
    // Slots are reckoned from the final count of the row, so tubes placed early need no shift when
    // later ones arrive.
    Vector3 pos{SlotX(i, m, w), 0, 0};
    if (Tube* tube = SpawnTubeObject(row, pos)) AttachTube(*tube, records[static_cast<size_t>(i)]);
  }
}

Tube* BoardManager::GetTube(int index) const {
  if (index < 0 || index >= GetTubeCount()) return nullptr;
  // Can still be null for a valid index, when the tube behind the reference has been destroyed.
  return spawnedTubes[static_cast<size_t>(index)].get();
}

int BoardManager::IndexOf(const Tube* tube) const {
  if (!tube) return -1;
  for (size_t i = 0; i < spawnedTubes.size(); ++i)
    if (spawnedTubes[i].get() == tube) return static_cast<int>(i);
  return -1;
}

void BoardManager::DeselectAllTubes() {
  if (Tube* current = currentlySelectedTube.get()) current->Deselect();
  currentlySelectedTube.reset();
}

// --- clearing and resetting ------------------------------------------------------------------

void BoardManager::ClearBoard() {
  // The list is taken out first, so code that runs while the tubes are being destroyed sees an
  // empty board rather than half of one.
  std::vector<Ref<Tube>> tubes = std::move(spawnedTubes);
  spawnedTubes.clear();
  tubeLinks_.clear();  // unsubscribes the two handlers of every tube
  for (auto& tube : tubes)
    if (tube) Engine::DestroyImmediate(tube->gameObject());
  currentlySelectedTube.reset();
  for (Engine::Transform* row : {rowUp.get(), rowCenter.get(), rowDown.get()}) {
    if (!row) continue;
    // References are gathered before anything is destroyed, because destroying a child may change
    // the list being walked. This pass removes row children that were not in spawnedTubes.
    std::vector<Ref<Engine::GameObject>> left;
    for (Engine::Transform* child : row->children()) left.emplace_back(child->gameObject());
    for (auto& obj : left)
      if (obj) Engine::DestroyImmediate(*obj);
  }
  // The history holds tube indices and cubes of the board just destroyed; replayed on the next one
  // it would move cubes between unrelated tubes.
  ClearUndoHistory();
}

// Rebuilds the same level from its data and gives back the add-tube allowance. Unlike StartGame(),
// it starts neither the tutorial nor the level 2 message.
bool BoardManager::ResetLevel() {
  if (!levelData) return false;
  ClearBoard();
  addTubeUsageCount = 0;
  SetHiddenModeBasedOnLevelIndex();
  SpawnLevel();
  return true;
}

// --- taps ------------------------------------------------------------------------------------

void BoardManager::Update() {
  HandleTap();
  CheckPendingTimeout();
  // The tutorial hand stays on its tube while tubes slide to new places.
  if (Tube* t = handTube_.get(); t && pointHandAt && handObject && handObject->activeSelf()) pointHandAt(*t);
}

void BoardManager::HandleTap() {
  // A press that a button or panel took is theirs, not a tap on the tube behind them; each
  // other press is a tap where it was made, in the order made.
  std::vector<Engine::Vector2> presses = Engine::EventSystem::WorldPresses(world());
  if (presses.empty()) return;
  Engine::Camera* cam = Engine::Camera::main();
  if (!cam) return;
  for (Engine::Vector2 at : presses) {
    Vector3 worldPoint = cam->ScreenToWorldPoint({at.x, at.y, 0});
    // The direction is zero, so this asks what lies at the point itself, not along a line.
    auto hit = Engine::Physics2D::Raycast({worldPoint.x, worldPoint.y}, {0, 0});
    if (!hit.collider) continue;
    Tube* tube = hit.collider->GetComponent<Tube>();
    // A hit counts only for a tube listed on this board.
    if (tube && IndexOf(tube) >= 0) HandleTubeClick(tube);
  }
}

void BoardManager::SelectAsFirst(Tube& tube) {
  // Both references are set before Select(), so if OnTubeSelected() runs from it, that handler
  // finds this tube already current and deselects nothing.
  firstSelectedTube = Ref<Tube>(tube);
  currentlySelectedTube = Ref<Tube>(tube);
  tube.Select();
  Debug::Log("First tube selected: {0}", tube.name());
}

void BoardManager::ClearSelection() {
  firstSelectedTube.reset();
  currentlySelectedTube.reset();
}

// The first tap picks a source and the second decides its fate: the same tube cancels, a busy tube
// queues, a completed one drops the selection, a legal target starts the move, and any other tube
// takes over as source if it can. A null tap, on empty space, changes nothing.
void BoardManager::HandleTubeClick(Tube* clicked) {
  Tube* first = firstSelectedTube.get();
  if (!clicked) {
    if (first) {
      Debug::Log("Clicked on empty space, keeping {0} as first selected tube", first->name());
    } else {
      Debug::Log("Clicked on empty space, no tube selected");
    }
    return;
  }
  if (!first) {
    if (clicked->CanBeSelected()) {
      SelectAsFirst(*clicked);
    } else if (clicked->CurrentState() == TubeState::Completed) {
      Debug::LogWarning("Cannot select completed tube: {0}", clicked->name());
    } else {
      Debug::LogWarning("Cannot select tube: {0} (State: {1})", clicked->name(),
                        Block::TubeStateName(clicked->CurrentState()));
    }
    return;
  }
  if (clicked == first) {
    first->Deselect();
    ClearSelection();
    return;
  }
  TubeState state = clicked->CurrentState();
  if (state == TubeState::Transferring || state == TubeState::Receiving) {
    // The selection is kept while the request waits; OnPendingTargetStateChanged() later compares
    // the source with it to see whether the player still wants this move.
    QueueTransfer(first, clicked);
    return;
  }
  if (state == TubeState::Completed) {
    first->ForceDeselect();
    ClearSelection();
    return;
  }
  if (CanTransferCubes(first, clicked)) {
    // Both counts are read before the move starts. A top group of 3 with 2 free places sends 2,
    // and DeselectAdvanced() is told 2.
    int k = static_cast<int>(first->TopGroupCubes().size());
    int a = clicked->GetAvailablePlacementCount();
    TransferCubes(first, clicked);
    first->DeselectAdvanced(std::min(k, a));
    ClearSelection();
    return;
  }
  first->ForceDeselect();
  ClearSelection();
  // The refused target becomes the new source at once, so changing one's mind takes a single tap.
  if (clicked->CanBeSelected()) SelectAsFirst(*clicked);
}

void BoardManager::OnTubeSelected(Tube& tube) {
  Debug::Log("BoardManager: Tube selected: {0}", tube.name());
  if (tube.CurrentState() == TubeState::Receiving) {
    Debug::Log("BoardManager: Cannot select tube {0} - it is in Receiving state", tube.name());
    return;
  }
  OnTutorialTubeSelected(&tube);
  Tube* current = currentlySelectedTube.get();
  // Keeps at most one tube current: the previous one is let down before the reference moves on to
  // the new one.
  if (current && current != &tube) current->Deselect();
  currentlySelectedTube = Ref<Tube>(tube);
}

void BoardManager::OnTubeDeselected(Tube& tube) {
  // A deselection from a tube that is no longer current must not wipe out the selection that
  // replaced it.
  if (currentlySelectedTube.get() != &tube) return;
  currentlySelectedTube.reset();
  if (isTutorialActive && hasSelectedFirstTube) OnTutorialTransferCompleted();
}

// --- the move rule and the move --------------------------------------------------------------

bool BoardManager::CanTransferCubes(Tube* source, Tube* target) const {
  if (!source || !target) return false;
  auto group = source->TopGroupCubes();
  if (group.empty() || !group.front()) return false;
  if (target->CurrentState() == TubeState::Completed) return false;
  // A completed tube was turned away above whatever its room; here a full one is refused, as there
  // is nowhere to land.
  int free = target->GetAvailablePlacementCount();
  if (free < 1) return false;
  // An empty tube takes any cube. Otherwise the last cube in the target must exist and share the
  // id of the group's front cube.
  if (!target->IsEmpty()) {
    auto cubes = target->SpawnedCubes();
    if (!cubes.back() || cubes.back()->cubeId != group.front()->cubeId) return false;
  }
  // The whole group need not fit: 3 cubes against 1 free place is legal, and TransferCubes() then
  // sends just 1.
  return std::min(static_cast<int>(group.size()), free) > 0;
}

void BoardManager::TransferCubes(Tube* source, Tube* target) {
  if (!source || !target) return;
  auto group = source->TopGroupCubes();
  int n = std::min(static_cast<int>(group.size()), target->GetAvailablePlacementCount());
  n = std::max(n, 0);
  // Both tubes are asked to turn busy before a cube leaves. Until the last landing, taps on them
  // as targets are queued, and undo and adding a tube are refused.
  source->RequestStateChange(TubeState::Transferring);
  target->RequestStateChange(TubeState::Receiving);
  std::vector<Ref<Cube>> moving(group.begin(), group.begin() + n);
  // Recorded at the start, with just the cubes that go and not the whole group, so undo brings
  // back exactly those.
  AddUndoMove(source, target, moving);

  if (n > 0) ++moveCount_;
  // Flights find their move by id, not by position, since moves_ shifts when another move closes
  // first.
  uint64_t id = nextMoveId_++;
  moves_.push_back({id, n, 0, Ref<Tube>(target), Ref<Tube>(source)});
  if (n == 0) return;

  // Asked once, before any landing. With 2 as the next free place, three cubes aim at 2, 3 and 4;
  // asking per cube would depend on which had already landed.
  int nextFree = target->GetNextAvailablePlacementIndex();
  for (int i = 0; i < n; ++i) {
    Cube* c = moving[static_cast<size_t>(i)].get();
    if (!c) continue;
    // From here the flight alone moves the cube, from where it was lifted: the tube's lowering
    // of its group (now, and when it is deselected right after) leaves it be.
    c->inFlight = true;
    Engine::Tweens::Kill(&c->transform());
    c->SetHighlighted(false);
    c->SetElevated(false);
    c->SetRaised(true);  // over every tube it passes
    if (TrailDuringTransfer()) c->ShowTrail(true);
    Vector3 start = c->transform().position();
    Vector3 out1 = source->GetOutTubePosition();
    Vector3 out2 = target->GetOutTubePosition();
    // The end point is fixed in world space now, so the target must not be shifted while the cube
    // is on its way.
    Vector3 end = target->GetCubePlacementPointWorld(nextFree + i);
    if (PathVisualization()) {
      transferPath = {start, out1, out2, end};
      transferPathTime = Engine::Time::time();
    }
    // Cube i waits i times kCubeDelay, so the group leaves as a string. The references let the
    // flight notice a cube or tube destroyed meanwhile.
    StartCoroutine(FlyCube(moving[static_cast<size_t>(i)], Ref<Tube>(source), Ref<Tube>(target), start, out1, out2, end,
                           static_cast<float>(i) * kCubeDelay, i, id));
  }
}

Vector3 BoardManager::CalculateCurvedPathControlPoint(Vector3 a, Vector3 b) {
  // The middle raised by 0.3 of the distance. For level points 2 apart the control point is 0.6
  // up, and the curve, which reaches half of that, peaks 0.3 above the line.
  return (a + b) * 0.5f + Vector3{0, 0.3f * (b - a).magnitude(), 0};
}

Vector3 BoardManager::CalculatePositionAlongPath(Vector3 start, Vector3 out1, Vector3 out2, Vector3 end, float t) {
  auto segment = [](Vector3 a, Vector3 b, float u) {
    // Keeps an overshoot on the curve: a last frame that brings t to 1.02 still gives exactly the
    // end of the third part.
    u = Engine::Mathf::Clamp01(u);
    Vector3 p = CalculateCurvedPathControlPoint(a, b);
    return Vector3::LerpUnclamped(Vector3::LerpUnclamped(a, p, u), Vector3::LerpUnclamped(p, b, u), u);
  };
  // The three arcs share t in near thirds, whatever their lengths. For example, t = 0.495 is
  // (0.495 - 0.33) / 0.33 = 0.5, the middle of the arc between the two tube mouths.
  if (t <= 0.33f) return segment(start, out1, t / 0.33f);
  if (t <= 0.66f) return segment(out1, out2, (t - 0.33f) / 0.33f);
  return segment(out2, end, (t - 0.66f) / (1 - 0.66f));
}

float BoardManager::EaseInPower(float t, float power) { return std::pow(t, power); }

Engine::Routine BoardManager::MoveCubeSegment(Ref<Cube> cube, Vector3 startPos, Vector3 endPos, float duration) {
  Vector3 control = CalculateCurvedPathControlPoint(startPos, endPos);
  float elapsed = 0;
  // With a duration of zero the loop is skipped, so nothing is divided by it and the cube goes
  // straight to endPos.
  while (elapsed < duration - kTimeSlack) {
    if (!cube) co_return;
    // Time squared makes a slow start: halfway through the duration u is only 0.25.
    float u = std::min(1.0f, (elapsed / duration) * (elapsed / duration));
    cube->transform().SetPosition(Vector3::LerpUnclamped(Vector3::LerpUnclamped(startPos, control, u),
                                                         Vector3::LerpUnclamped(control, endPos, u), u));
    elapsed += Engine::Time::deltaTime();
    co_await Engine::NextFrame{};
  }
  if (cube) cube->transform().SetPosition(endPos);
}

void BoardManager::AddBounceEffect(Cube* cube, Vector3 finalPosition) {
  if (!cube) return;
  Engine::Transform& t = cube->transform();
  // Both legs aim at absolute points, so the cube comes to rest on finalPosition wherever it was
  // when the bounce began.
  Engine::Tweens::Sequence()
      ->Append(Engine::DOMove(t, finalPosition + Vector3{0, 0.3f, 0}, 0.1f)->SetEase(Engine::Ease::OutQuad))
      ->Append(Engine::DOMove(t, finalPosition, 0.075f)->SetEase(Engine::Ease::OutBounce))
      ->SetUpdate(true);
}

// One cube along the three-part path, over the flight's duration, faster towards the end.
Engine::Routine BoardManager::FollowPath(Ref<Cube> cube, Vector3 start, Vector3 out1, Vector3 out2, Vector3 end) {
  // The settings are read once per flight, so a change made in mid-air takes effect from the next
  // flight on and does not make this one jump.
  float d = FlightDuration();
  bool accelerate = UseAcceleration();
  float curve = AccelerationCurve();
  float elapsed = 0;
  while (elapsed < d - kTimeSlack) {
    // Time is added before the cube is placed, so it moves in the very first frame.
    elapsed += Engine::Time::deltaTime();
    float t = elapsed / d;
    // With a curve of 2, half the time gives t = 0.25, still on the first arc, and three quarters
    // gives 0.5625, on the second.
    if (accelerate) t = std::pow(t, curve);
    if (cube) cube->transform().SetPosition(CalculatePositionAlongPath(start, out1, out2, end, t));
    co_await Engine::NextFrame{};
  }
}

// Each use of the cube or a tube after a wait is checked again, since the board can be cleared
// while the routine sleeps. Tweens on the cube are killed after the delay, not before it, to catch
// any started in between.
Engine::Routine BoardManager::FlyCube(Ref<Cube> cube, Ref<Tube> source, Ref<Tube> target, Vector3 start, Vector3 out1,
                                      Vector3 out2, Vector3 end, float delay, int index, uint64_t moveId) {
  if (delay > 0) co_await Engine::WaitForSeconds(delay);
  // Nothing else writes the cube's position while it flies (tweens run after routines): a bounce
  // left from its last landing would pull it off its path.
  if (cube) Engine::Tweens::Kill(&cube->transform());
  Engine::Routine flight = FollowPath(cube, start, out1, out2, end);
  co_await flight;

  // Landing, all in this frame.
  if (cube) {
    Cube* c = cube.get();
    c->inFlight = false;
    c->transform().SetPosition(end);
    AddBounceEffect(c, end);
    if (TrailDuringTransfer()) c->ShowTrail(false);
    // Taken from the source before it joins the target, so the cube is not counted in both tubes.
    if (source) source->RemoveCube(c);
    if (target) target->AddCube(c);
    c->SetRaised(false);
    // Written again after the change of tubes, so the cube ends at its slot even if joining the
    // target moved it.
    c->transform().SetPosition(end);
    transferPath.clear();
    Block::GameLinks::PlayMoveBallSound();
    // The strike effect and the haptic tap come once per move, with the first cube; the sound
    // above plays for each landing.
    if (index == 0) {
      c->PlayStrikeEffect();
      Platform::Haptics::PlayImpact(Platform::Haptics::Impact::Light);
    }
  }

  // Outside the cube check on purpose of the count: a cube destroyed in flight is still counted,
  // so its move can close.
  auto it = std::find_if(moves_.begin(), moves_.end(), [&](const OpenMove& m) { return m.id == moveId; });
  if (it == moves_.end()) co_return;
  // In a move of 3, the first two flights to finish stop here and the third closes the move.
  if (++it->completedTransfers < it->totalCubesTransferring) co_return;
  // Copied out because erasing the entry makes the iterator invalid.
  Ref<Tube> checkTube = it->pendingCompletionCheck;
  moves_.erase(it);
  // Going Idle can run OnPendingTargetStateChanged(), which may start a queued transfer and add to
  // moves_. This is why the finished move is erased before the request.
  if (target) target->RequestStateChange(TubeState::Idle);
  if (source) source->RequestStateChange(TubeState::Idle);
  if (checkTube) CheckTubeCompletion(checkTube.get());
}

// --- completion and win ----------------------------------------------------------------------

void BoardManager::CheckTubeCompletion(Tube* tube) {
  if (!tube || tube->CurrentCubeCount() != tube->Volume()) return;
  auto group = tube->TopGroupCubes();
  // The top group must fill the tube: with a volume of 4, a full tube topped by a group of 3 is
  // not complete.
  if (group.empty() || static_cast<int>(group.size()) != tube->Volume()) return;
  for (auto& c : group)
    if (!c || c->cubeId != group.front()->cubeId) return;
  // The tube's state is updated first, since CheckGameWin() counts tubes by that state.
  tube->CheckAndUpdateCompletion();
  CheckGameWin();
}

void BoardManager::CheckGameWin() {
  if (spawnedTubes.empty()) {
    Debug::LogWarning("BoardManager: No tubes spawned - cannot check game win");
    return;
  }
  int completed = 0, empty = 0, total = 0;
  for (auto& t : spawnedTubes) {
    if (!t) continue;
    ++total;
    if (t->CurrentState() == TubeState::Completed) {
      ++completed;
    } else if (t->IsEmpty()) {
      ++empty;
    }
  }
  // Each live tube must be either completed or empty. With 5 tubes, 3 completed and 2 empty win;
  // one partly filled tube leaves the sum at 4 and the game goes on.
  if (completed + empty != total) return;
  if (GameManager* gm = GameManager::Instance()) gm->CompleteLevel();
  StartCoroutine(WinRoutine());
}

Engine::Routine BoardManager::WinRoutine() {
  // The level is already reported complete; the wait leaves the finished board on view for a
  // second before it is cleared. The managers are looked up after the wait instead of being held
  // across it.
  co_await Engine::WaitForSeconds(1.0f);
  ClearBoard();
  GameManager* gm = GameManager::Instance();
  if (gm && gm->GetUIManager()) gm->GetUIManager()->ShowWinView(kWinCoinReward);
}

// --- waiting moves ---------------------------------------------------------------------------

void BoardManager::QueueTransfer(Tube* source, Tube* target) {
  // There is one subscription and one request, so a later request takes the place of an earlier
  // one. The stored time is what CheckPendingTimeout() measures from.
  pendingSubscription_ = target->OnStateChanged.Subscribe([this](Tube& t) { OnPendingTargetStateChanged(t); });
  pendingTransferRequest.emplace(source, target, Engine::Time::time());
}

void BoardManager::OnPendingTargetStateChanged(Tube& tube) {
  if (!pendingTransferRequest || pendingTransferRequest->targetTube.get() != &tube) return;
  // The target may pass through other states first; the request goes on waiting until it is Idle.
  if (tube.CurrentState() != TubeState::Idle) return;
  // Dropped before the transfer, which changes the target's state again and would otherwise call
  // back into this handler.
  pendingSubscription_.Reset();
  Tube* source = pendingTransferRequest->sourceTube.get();
  Tube* target = &tube;
  // The player has moved on since asking (deselected the source, or moved it elsewhere and
  // picked another tube): the wait is over and the selection now is theirs, not this request's.
  if (source != firstSelectedTube.get()) {
    pendingTransferRequest.reset();
    return;
  }
  // The move rule is asked again, because the cubes that landed since the tap may have changed the
  // target's top cube and its free places.
  if (source && CanTransferCubes(source, target)) {
    int k = static_cast<int>(source->TopGroupCubes().size());
    int a = target->GetAvailablePlacementCount();
    TransferCubes(source, target);
    source->DeselectAdvanced(std::min(k, a));
  } else if (source) {
    source->ForceDeselect();
  }
  ClearSelection();
  pendingTransferRequest.reset();
}

void BoardManager::CheckPendingTimeout() {
  if (!pendingTransferRequest) return;
  if (Engine::Time::time() - pendingTransferRequest->requestTime <= PENDING_REQUEST_TIMEOUT) return;
  pendingSubscription_.Reset();
  Tube* source = pendingTransferRequest->sourceTube.get();
  // A source the player has since let go is left alone; only a selection that still belongs to
  // this request is lowered.
  if (source && source == firstSelectedTube.get()) {
    source->ForceDeselect();
    ClearSelection();
  }
  pendingTransferRequest.reset();
}

void BoardManager::ClearPendingTransferRequest() {
  pendingSubscription_.Reset();
  pendingTransferRequest.reset();
}

// --- hidden mode -----------------------------------------------------------------------------

void BoardManager::SetHiddenModeBasedOnLevelIndex() {
  GameManager* gm = GameManager::Instance();
  LevelManager* lm = gm ? gm->GetLevelManager() : nullptr;
  if (!lm) return;
  // The index counts from 0, so index 4 is level 5 and turns hidden mode on, while index 5 is
  // level 6 and turns it off.
  enableHiddenMode = (lm->CurrentLevelIndex() + 1) % 5 == 0;
}

void BoardManager::SetHiddenModeForLevel() {
  for (auto& t : spawnedTubes)
    if (t) t->SetVisibilityMode(enableHiddenMode ? TubeVisibilityMode::Hidden : TubeVisibilityMode::Normal);
}

void BoardManager::ToggleHiddenMode() {
  // A manual choice lasts until OnLevelLoaded(), ResetLevel() or ResetHiddenModeToAuto() works the
  // flag out from the level again.
  enableHiddenMode = !enableHiddenMode;
  SetHiddenModeForLevel();
}
void BoardManager::ForceEnableHiddenMode() {
  enableHiddenMode = true;
  SetHiddenModeForLevel();
}
void BoardManager::ForceDisableHiddenMode() {
  enableHiddenMode = false;
  SetHiddenModeForLevel();
}
void BoardManager::ResetHiddenModeToAuto() {
  SetHiddenModeBasedOnLevelIndex();
  SetHiddenModeForLevel();
}

std::string BoardManager::GetHiddenModeInfo() const {
  std::string s = "Hidden Mode Rules:\n";
  s += "• Hidden mode is automatically enabled for levels: 5, 10, 15, 20, 25, 30, ...\n";
  s += "• Hidden mode is automatically disabled for levels: 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, ...\n";
  s += "• Formula: levelNumber % 5 == 0 → Hidden Mode ENABLED\n\n";
  GameManager* gm = GameManager::Instance();
  LevelManager* lm = gm ? gm->GetLevelManager() : nullptr;
  if (!lm) return s + "Current Level Information: LevelManager not available\n";
  int index = lm->CurrentLevelIndex();
  int number = index + 1;
  int remainder = number % 5;
  bool rule = remainder == 0;
  s += "Current Level Information:\n";
  s += fmt::format("• Level Index: {0}\n", index);
  s += fmt::format("• Level Number: {0}\n", number);
  s += fmt::format("• Level Number % 5: {0}\n", remainder);
  s += std::string("• Hidden Mode: ") + (rule ? "AUTO-ENABLED" : "AUTO-DISABLED") + "\n";
  s += std::string("• Current Setting: ") + (enableHiddenMode ? "ENABLED" : "DISABLED") + "\n";
  // The two differ when the mode was toggled or forced by hand after the rule last set it.
  if (enableHiddenMode != rule) s += "⚠️ WARNING: Current setting doesn't match auto-rule!\n";
  return s;
}

// --- undo ------------------------------------------------------------------------------------

bool BoardManager::AreAllTubesIdle() const {
  for (auto& t : spawnedTubes)
    if (t && t->CurrentState() != TubeState::Idle) return false;
  return true;
}

std::string BoardManager::GetUndoStatus() const {
  if (undoHistory.empty()) return "No undo moves available";
  if (!AreAllTubesIdle()) return "Tubes are busy, cannot undo";
  if (isUndoing) return "Undo operation in progress";
  return fmt::format("Can undo {0} moves", undoHistory.size());
}

void BoardManager::AddUndoMove(Tube* source, Tube* target, const std::vector<Ref<Cube>>& cubes) {
  if (!source || !target || cubes.empty()) {
    Debug::LogWarning("BoardManager: Cannot add undo move - invalid parameters");
    return;
  }
  // Tubes are stored by index, not by reference; a tube that is not on the board has no index and
  // cannot be recorded.
  int s = IndexOf(source), t = IndexOf(target);
  if (s < 0 || t < 0) {
    Debug::LogWarning("BoardManager: Cannot add undo move - tube not found in spawnedTubes");
    return;
  }
  undoHistory.emplace_back(s, t, cubes);
  // One record is added at a time, so dropping the oldest one is enough to stay within the limit.
  if (static_cast<int>(undoHistory.size()) > MAX_UNDO_HISTORY) undoHistory.erase(undoHistory.begin());
}

bool BoardManager::ExecuteUndo() {
  if (undoHistory.empty()) {
    Debug::LogWarning("BoardManager: Cannot execute undo - no moves in history (undoHistory.Count = 0)");
    return false;
  }
  if (!AreAllTubesIdle()) {
    Debug::LogWarning("BoardManager: Cannot execute undo - tubes are not in idle state");
    return false;
  }
  if (isUndoing) {
    Debug::LogWarning("BoardManager: Cannot execute undo - undo operation already in progress");
    return false;
  }
  UndoMove move = undoHistory.back();
  // Removed before the checks below, so a record that cannot be replayed does not block the older
  // ones behind it.
  undoHistory.pop_back();
  if (move.sourceTubeIndex < 0 || move.sourceTubeIndex >= GetTubeCount() || move.targetTubeIndex < 0 ||
      move.targetTubeIndex >= GetTubeCount()) {
    Debug::LogError("BoardManager: Error executing undo: tube index out of range ({0} -> {1}, {2} tubes)",
                    move.sourceTubeIndex, move.targetTubeIndex, GetTubeCount());
    return false;
  }
  if (!GetTube(move.sourceTubeIndex) || !GetTube(move.targetTubeIndex)) {
    Debug::LogError("BoardManager: Cannot execute undo - tube not found");
    return false;
  }
  StartCoroutine(UndoRoutine(std::move(move)));
  return true;
}

Engine::Routine BoardManager::UndoRoutine(std::optional<UndoMove> move) {
  if (!move || move->transferCubes.empty()) {
    Debug::LogWarning("BoardManager: Cannot execute undo animation - invalid data");
    co_return;
  }
  Ref<Tube> source(GetTube(move->sourceTubeIndex));
  Ref<Tube> target(GetTube(move->targetTubeIndex));
  if (!source || !target) co_return;
  // The tubes are asked to be Idle during an undo, so this flag, not their state, is what keeps a
  // second undo from starting.
  isUndoing = true;
  source->RequestStateChange(TubeState::Idle);
  target->RequestStateChange(TubeState::Idle);
  // Counted once, before any cube returns. With 1 cube left and 2 coming back, the loop sends cube
  // 1 to slot 1 and then cube 0 to slot 2, so the last to leave returns first and the old order is
  // restored.
  int b = source->CurrentCubeCount();
  int n = static_cast<int>(move->transferCubes.size());
  bool trail = TrailDuringTransfer();
  for (int i = n - 1; i >= 0; --i) {
    Ref<Cube> cube = move->transferCubes[static_cast<size_t>(i)];
    if (!cube) continue;
    if (!source || !target) break;  // the board was cleared under the undo
    Vector3 destination = source->GetCubePlacementPointWorld(b + (n - 1 - i));
    Vector3 start = cube->transform().position();
    // The path is the move's in reverse: out of the target's mouth, then in by the source's.
    Vector3 out1 = target->GetOutTubePosition();
    Vector3 out2 = source->GetOutTubePosition();
    if (trail) cube->ShowTrail(true);
    cube->SetRaised(true);
    Engine::Routine flight = FollowPath(cube, start, out1, out2, destination);
    // Each flight is awaited before the next starts, unlike in a move, so two cubes take two full
    // flight times.
    co_await flight;
    if (!cube || !source || !target) continue;
    cube->transform().SetPosition(destination);
    if (trail) cube->ShowTrail(false);
    target->RemoveCube(cube.get());
    source->AddCube(cube.get());
    cube->SetRaised(false);
  }
  isUndoing = false;
  Block::GameLinks::PlayMoveBallSound();
}

// --- add tube --------------------------------------------------------------------------------

bool BoardManager::CanAddTube() const {
  if (addTubeUsageCount >= MAX_ADD_TUBE_PER_LEVEL) return false;
  for (auto& t : spawnedTubes) {
    if (!t) continue;
    TubeState s = t->CurrentState();
    // Completed tubes may be shifted, but not ones in a move: the flights' end points are fixed in
    // world space and would miss a respaced tube.
    if (s != TubeState::Idle && s != TubeState::Completed) return false;
  }
  return true;
}

bool BoardManager::AddNewTube() {
  if (!CanAddTube()) return false;
  Engine::Transform* row = DetermineTargetRow();
  if (!row) return false;
  if (!SpawnSingleTube(CreateEmptyTubeData(), row)) return false;
  // Counted only after the tube stands, so a failed attempt uses up none of the allowance.
  ++addTubeUsageCount;
  // The view may have grown for the fuller row: every row is spaced across it again.
  LayOutAgain();
  if (respaceSeconds > 0)
    if (Tube* added = spawnedTubes.empty() ? nullptr : spawnedTubes.back().get()) {
      // It pops in where it is to stand while the others make room.
      Engine::Transform& t = added->transform();
      // Stops the slide that LayOutAgain() has just given the new tube, which would pull against
      // the position set below.
      Engine::Tweens::Kill(&added->gameObject());
      const int k = row->childCount();
      // The new tube is the row's last child, hence slot k - 1 of k.
      t.localPosition = {SlotX(k - 1, k, VisibleWidth()), 0, 0};
      t.localScale = Vector3::zero();
      Engine::DOScale(t, 1.0f, respaceSeconds * 1.2f)->SetEase(Engine::Ease::OutBack);
    }
  return true;
}

void BoardManager::LayOutAgain() {
  // The framing comes first, because the slots are spread over the width it leaves. With 4 tubes
  // above and 3 below, it is asked for 4 per row and two rows.
  if (frameRows) {
    int up = ObjectCount(rowUp.get()), down = ObjectCount(rowDown.get());
    frameRows(std::max({up, ObjectCount(rowCenter.get()), down}), up + down > 0);
  }
  for (Engine::Transform* r : {rowUp.get(), rowCenter.get(), rowDown.get()}) RepositionTubesInRow(r);
}

Engine::Transform* BoardManager::DetermineTargetRow() const {
  int u = ObjectCount(rowUp.get()), m = ObjectCount(rowCenter.get()), d = ObjectCount(rowDown.get());
  // Fills the shorter of the two rows: 4 above and 3 below picks the lower, while equal rows pick
  // the upper.
  if (u >= 1 && d >= 1) return u > d ? rowDown.get() : rowUp.get();
  // A centre row standing alone keeps growing; an added tube does not split it in two.
  if (u == 0 && d == 0 && m >= 1) return rowCenter.get();
  if (m >= 1 && u >= 1) return m > u ? rowUp.get() : rowCenter.get();
  if (m >= 1 && d >= 1) return m > d ? rowDown.get() : rowCenter.get();
  // m == 0
  if (u == 0 && d == 0) return rowCenter.get();
  // Reached when just one outer row holds tubes and the centre is empty.
  if (rowUp) return rowUp.get();
  if (rowDown) return rowDown.get();
  return rowCenter.get();
}

std::shared_ptr<Data::TubeData> BoardManager::CreateEmptyTubeData() { return std::make_shared<Data::TubeData>(); }

Vector3 BoardManager::CalculateNewTubePosition(Engine::Transform* rowParent, int tubeIndex) const {
  if (!rowParent) return {};
  float w = VisibleWidth();
  float k = static_cast<float>(tubeIndex);
  return {w / (k + 1) * (k + 1) - w / 2, 0, 0};
}

bool BoardManager::SpawnSingleTube(std::shared_ptr<Data::TubeData> tubeData, Engine::Transform* rowParent) {
  if (!rowParent || !tubeTemplate) {
    Debug::LogError("BoardManager: Cannot spawn tube - the row parent or the tube template is missing");
    return false;
  }
  // A provisional place; AddNewTube() lays the rows out again once the tube is in.
  Tube* tube = SpawnTubeObject(rowParent, CalculateNewTubePosition(rowParent, rowParent->childCount()));
  if (!tube) return false;
  AttachTube(*tube, std::move(tubeData));
  // The count already includes this tube, so the first one added to a board of 5 is AddedTube_6.
  tube->gameObject().name = fmt::format("AddedTube_{0}", spawnedTubes.size());
  return true;
}

void BoardManager::RepositionTubesInRow(Engine::Transform* rowParent) {
  if (!rowParent || rowParent->childCount() < 2) return;
  float w = VisibleWidth();
  const int k = rowParent->childCount();
  // Child order is slot order, so the tubes keep their sequence and a new one takes the right end.
  for (int j = 0; j < k; ++j) {
    Engine::Transform& t = *rowParent->GetChild(j);
    Vector3 to{SlotX(j, k, w), 0, 0};
    if (respaceSeconds <= 0) {
      t.localPosition = to;
      continue;
    }
    // Tagged by the object, not the transform, so a slide never stops a tube's pop-in.
    Engine::Tweens::Kill(&t.gameObject());
    Engine::DOLocalMove(t, to, respaceSeconds)->SetEase(Engine::Ease::OutQuad)->SetTarget(&t.gameObject());
  }
}

// --- tutorial --------------------------------------------------------------------------------

void BoardManager::StartTutorial() { StartCoroutine(TutorialRoutine()); }
void BoardManager::ShowLevel2Message() { StartCoroutine(Level2Routine()); }

Engine::Routine BoardManager::TutorialRoutine() {
  Debug::Log("Tutorial: Starting tutorial for level 1");
  // Set before the wait, so OnTutorialTubeSelected() already answers a tube picked during it.
  isTutorialActive = true;
  hasSelectedFirstTube = false;
  Debug::Log("Tutorial: isTutorialActive set to {0}", TF(isTutorialActive));
  Debug::Log("Tutorial: hasSelectedFirstTube set to {0}", TF(hasSelectedFirstTube));
  co_await Engine::WaitForSeconds(0.5f);
  // Searched for after the wait, so the tube is one that is on the board at that moment.
  tutorialTargetTube = Ref<Tube>(FindTubeWithBalls());
  Debug::Log("Tutorial: Found target tube: {0}", tutorialTargetTube ? tutorialTargetTube->name() : "null");
  if (tutorialTargetTube && handObject) {
    Debug::Log("Tutorial: Found target tube {0}, showing hand and first message", tutorialTargetTube->name());
    ShowTutorialHand();
    ShowTutorialToast(TutorialWords("Click To Select The Block"), 3);
  } else {
    Debug::LogWarning("Tutorial: Cannot start tutorial - handObject: {0}, tutorialTargetTube: {1}",
                      TF(static_cast<bool>(handObject)), TF(static_cast<bool>(tutorialTargetTube)));
  }
}

Engine::Routine BoardManager::Level2Routine() {
  Debug::Log("Level 2: Starting to show color rule message");
  co_await Engine::WaitForSeconds(0.5f);
  ShowTutorialToast("Only Same Color Block Can Be Placed On Top Of Each Other", 4);
  Debug::Log("Level 2: Color rule message displayed");
}

Tube* BoardManager::FindTubeWithBalls() const {
  for (auto& t : spawnedTubes)
    if (t && t->CurrentCubeCount() > 0) return t.get();
  return nullptr;
}

void BoardManager::ShowTutorialHand() {
  if (!handObject || !tutorialTargetTube) return;
  handObject->SetActive(true);
  PointHandAt(tutorialTargetTube.get());
  AnimateHandTapping();
}

void BoardManager::PointHandAt(Tube* tube) {
  // Remembered so that Update() can point the hand again each frame.
  handTube_ = Ref<Tube>(tube);
  if (tube && pointHandAt) pointHandAt(*tube);
}

void BoardManager::AnimateHandTapping() {
  if (!handObject) return;
  Engine::Transform& hand = handObject->transform();
  float half = handAnimationDuration * 0.5f;
  Engine::Tweens::Sequence()
      ->Append(Engine::DOScale(hand, 0.8f, half)->SetEase(Engine::Ease::InOutSine))
      ->Append(Engine::DOScale(hand, 1.0f, half)->SetEase(Engine::Ease::InOutSine))
      ->SetLoops(-1, Engine::LoopType::Restart)
      ->SetTarget(&hand);
}

void BoardManager::HideTutorialHand() {
  // Forgotten first, even when there is no hand, so Update() stops pointing at the tube.
  handTube_.reset();
  if (!handObject) return;
  Engine::Tweens::Kill(&handObject->transform());
  handObject->SetActive(false);
}

void BoardManager::OnTutorialTubeSelected(Tube* selectedTube) {
  // Any tube counts.
  if (!isTutorialActive || hasSelectedFirstTube) return;
  hasSelectedFirstTube = true;
  // The second step points too: at the first tube the lifted cubes may drop on.
  Tube* drop = nullptr;
  // Takes the first legal target in spawn order. With none, the hand is hidden but the drop
  // message still appears.
  for (auto& t : spawnedTubes)
    if (t && t.get() != selectedTube && CanTransferCubes(selectedTube, t.get())) {
      drop = t.get();
      break;
    }
  if (drop && handObject && handObject->activeSelf()) PointHandAt(drop);
  else HideTutorialHand();
  ShowTutorialToast(TutorialWords("Click To Drop The Block"), 3);
  Debug::Log("Tutorial: First tube selected, showing 'Click To Drop The Block' message");
}

void BoardManager::OnTutorialTransferCompleted() {
  if (!isTutorialActive) return;
  // The drop instruction goes with the drop (or with the selection given up).
  if (hasSelectedFirstTube)
    if (GameManager* gm = GameManager::Instance())
      if (UIManagerBase* ui = gm->GetUIManager()) ui->HideToast("Click To Drop The Block");
  // Once cleared, later deselections no longer reach this step until StartTutorial() runs again.
  isTutorialActive = false;
  hasSelectedFirstTube = false;
  tutorialTargetTube.reset();
  HideTutorialHand();
}

void BoardManager::ShowTutorialToast(const std::string& message, float duration) {
  Debug::Log("Tutorial: Attempting to show toast: '{0}' for {1} seconds", message, duration);
  GameManager* gm = GameManager::Instance();
  UIManagerBase* ui = gm ? gm->GetUIManager() : nullptr;
  // A missing manager, a missing UI and a refused toast end the same way: a warning in the log,
  // and the tutorial carries on.
  if (ui && ui->ShowToast(message, duration)) {
    Debug::Log("Tutorial: Toast shown successfully: '{0}'", message);
  } else {
    Debug::LogWarning("Tutorial: Cannot show toast - missing GameManager, UIManager, or toastView");
  }
}

}  // namespace Korvane::Managers
