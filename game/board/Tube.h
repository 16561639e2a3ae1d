#pragma once
// One upright container of the board: owns a column of cubes (cell 0 at the bottom), knows
// where its cells are, lifts its top group when selected, takes and gives single cubes when
// the board says so, runs a small state machine that keeps it out of use while busy, plays
// the completion effects, and in hidden mode covers every cube but the top group.
// The tube reads no input; the board hit-tests taps and decides every move.

#include <memory>
#include <string>
#include <vector>

#include "engine/BoxCollider2D.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/Cube.h"
#include "game/data/TubeData.h"

namespace Korvane::Block {

// The numbers are written out, so adding or moving a name leaves the values of the others alone.
enum class TubeState { Preparing = 0, Idle = 1, Transferring = 2, Receiving = 3, Completed = 4 };
enum class TubeVisibilityMode { Normal = 0, Hidden = 1 };

const char* TubeStateName(TubeState state);
const char* TubeVisibilityModeName(TubeVisibilityMode mode);

class Tube : public Engine::Component {
 public:
  // --- template fields ------------------------------------------------------------------------
  int volume = 4;
  float tubeWidth = 1.42f;
  float cubeHeight = 1.4f;
  float cubeWidth = 1.2f;  // editor drawing aids only
  float bottomOffset = 0.2f;
  float topOffset = 0.2f;
  Engine::Ref<Engine::Transform> linesParent;        // "lines"
  Engine::Ref<Engine::Transform> cubesParent;        // "cubes"
  Engine::Ref<Engine::Transform> bottomPoint;        // "guide/BottomPoint"
  Engine::Ref<Engine::SpriteRenderer> tubeRenderer;  // the tube's own sprite
  Engine::Ref<Engine::BoxCollider2D> hitBox;         // the tube's own; added when missing
  Engine::Ref<Engine::GameObject> completeIcon;      // "CompleteIcon"
  Engine::Ref<Engine::GameObject> cap;               // "Cap"
  // Shown while the tube is the player's source tube, so the choice reads at a glance; the
  // template may leave it out.
  Engine::Ref<Engine::GameObject> selectionGlow;     // "SelectionGlow"
  Engine::Prefab cubeTemplate;
  Engine::Prefab lineTemplate;
  bool showDebugInfo = true;
  TubeVisibilityMode visibilityMode = TubeVisibilityMode::Normal;
  bool autoUpdateVisibility = true;

  // --- run time -------------------------------------------------------------------------------
  TubeState currentState = TubeState::Idle;
  TubeState previousState = TubeState::Idle;
  // requestedState starts as Idle, which is also a real target, so its value alone cannot tell
  // whether a request is waiting. This flag does.
  bool stateChangeRequested = false;
  TubeState requestedState = TubeState::Idle;
  std::vector<Engine::Ref<Cube>> spawnedCubes;   // index = cell, 0 = bottom
  // Runs opposite to spawnedCubes. With three cubes in the tube, the top one is spawnedCubes[2]
  // but topGroupCubes[0], so an index from one list must not be used in the other.
  std::vector<Engine::Ref<Cube>> topGroupCubes;  // top-most first
  std::vector<Engine::Ref<Engine::GameObject>> spawnedLines;
  std::vector<Engine::Vector3> cubePlacementPoints;
  bool isSelected = false;
  bool isElevating = false;
  // IsTransferring() and IsReceiving() read these flags, not currentState, while IsCompleted()
  // reads currentState and has no flag.
  bool isTransferring = false;
  bool isReceiving = false;
  int transferProgress = 0;
  int totalTransferAmount = 0;
  // currentState is already Idle in a newly built tube, so Idle does not prove that set-up has
  // run. This flag tells the two cases apart.
  bool isInitialized = false;

  // Display-only copies for the debug view.
  std::string currentStateDisplay, previousStateDisplay, selectionStatusDisplay, elevationProgressDisplay,
      visibilityModeDisplay;
  bool isTransferringDisplay = false, isReceivingDisplay = false, canBeSelectedDisplay = false,
       isElevatingDisplay = false, isHiddenModeDisplay = false;
  int transferProgressDisplay = 0, totalTransferAmountDisplay = 0;

  // --- events (the tube first) --------------------------------------------------------------
  Engine::Event<Tube&> OnTubeInitialized;
  Engine::Event<Tube&, Cube&> OnCubeAdded;
  Engine::Event<Tube&, Cube&> OnCubeRemoved;
  Engine::Event<Tube&> OnTubeSelected;
  Engine::Event<Tube&> OnTubeDeselected;
  // Carries only the tube, not the states. A handler reads CurrentState() and PreviousState() from
  // it, so both must be assigned before this is raised.
  Engine::Event<Tube&> OnStateChanged;
  Engine::Event<Tube&> OnTransferStarted;
  Engine::Event<Tube&> OnReceivingStarted;
  Engine::Event<Tube&> OnTransferCompleted;
  Engine::Event<Tube&> OnReceivingCompleted;
  Engine::Event<Tube&> OnCompletionAchieved;

  // --- queries --------------------------------------------------------------------------------
  int Volume() const { return volume; }
  // Counts entries, not live cubes: an empty reference left in the list would still take up a cell
  // here and in IsFull().
  int CurrentCubeCount() const { return static_cast<int>(spawnedCubes.size()); }
  // Uses >= so that a tube holding more than its volume still reads as full: 5 cubes with volume 4
  // is full. At volume 0 a tube is both full and empty.
  bool IsFull() const { return CurrentCubeCount() >= volume; }
  bool IsEmpty() const { return spawnedCubes.empty(); }
  bool IsSelected() const { return isSelected; }
  bool IsElevating() const { return isElevating; }
  bool IsTransferring() const { return isTransferring; }
  bool IsReceiving() const { return isReceiving; }
  bool IsCompleted() const { return currentState == TubeState::Completed; }
  TubeState CurrentState() const { return currentState; }
  TubeState PreviousState() const { return previousState; }
  TubeVisibilityMode VisibilityMode() const { return visibilityMode; }
  bool IsHiddenMode() const { return visibilityMode == TubeVisibilityMode::Hidden; }
  bool IsInitialized() const { return isInitialized; }
  // Returns a copy of the list, so a caller can loop over it while cubes are added to or removed
  // from the tube. The references in the copy still lead to the same cubes.
  std::vector<Engine::Ref<Cube>> SpawnedCubes() const { return spawnedCubes; }
  std::vector<Engine::Ref<Cube>> TopGroupCubes() const { return topGroupCubes; }
  // Unlike the two lists above, this is the member itself. Copy it if it must outlast a change to
  // the points, since resizing the vector invalidates iterators and element references.
  const std::vector<Engine::Vector3>& CubePlacementPoints() const { return cubePlacementPoints; }

  float CurrentTubeHeight() const { return CalculateTubeHeight(); }
  float CalculateTubeHeight() const;

  int GetAvailablePlacementCount() const;
  int AvailablePlacementCount() const { return GetAvailablePlacementCount(); }
  // Asks the same method as AvailablePlacementCount(), so the two cannot disagree about what
  // counts as free.
  bool HasAvailablePlacements() const { return GetAvailablePlacementCount() > 0; }
  int GetNextAvailablePlacementIndex() const;
  Engine::Vector3 GetNextAvailablePlacementPoint() const;
  Engine::Vector3 GetNextAvailablePlacementPointWorld() const;
  std::vector<Engine::Vector3> GetAvailablePlacementPoints() const;
  bool IsPlacementPointAvailable(int index) const;
  Engine::Vector3 GetCubePlacementPoint(int index) const;
  Engine::Vector3 GetCubePlacementPointWorld(int index) const;
  Engine::Vector3 GetCellPosition(int cellIndex) const;
  Engine::Vector3 GetCubeContactPoint(int cubeIndex) const;
  Engine::Vector3 GetBottomPointPosition() const;
  float GetBottomPointY() const;
  Engine::Vector3 GetOutTubePosition() const;
  Engine::Vector3 GetOutTubeLocalPosition() const;
  float GetOutTubeDelta() const;
  void SetOutTubeDelta(float delta);
  int GetCellIndex(Engine::Vector3 worldPosition) const;
  bool IsCellOccupied(int cellIndex) const;
  bool CanBeSelected() const;
  bool FallPending() const;
  std::string GetSelectionStatusDescription() const;
  bool CanTransitionTo(TubeState state) const;

  // --- commands -------------------------------------------------------------------------------
  void Initialize();
  void InitializeWithData(const std::vector<std::shared_ptr<Data::TubeData>>& tubeData);
  void SpawnCube(int cellIndex, const std::string& cubeId);
  void IdentifyTopGroup(bool hasEffect);
  void UpdateCubeVisibility(bool hasEffect);
  void SetVisibilityMode(TubeVisibilityMode mode);
  void ToggleVisibilityMode();

  void Select();
  void Deselect();
  // Exactly the same as Deselect(); the name adds no stronger behaviour.
  void ForceDeselect() { Deselect(); }
  void DeselectAdvanced(int keepTopCubesCount);

  void RequestStateChange(TubeState newState);
  // Enters ChangeState at once. It neither asks CanTransitionTo first nor records a request, so
  // the caller answers for the move being a sensible one.
  void ForceStateChange(TubeState newState) { ChangeState(newState); }

  void RemoveCube(Cube* cube);
  void AddCube(Cube* cube);

  bool CheckCompletion();
  bool CheckAndUpdateCompletion();

  void UpdateTransferProgress(int progress, int total);
  void CompleteTransfer();
  void CompleteReceiving();
  void SetVolume(int newVolume);
  void SetPosition(Engine::Vector3 newPos);
  void ResetTube();

  // Editor validation: keeps the capacity and cell height usable.
  void OnValidate();

  void Update() override;
  void OnDestroy() override;

  // Timings of the opening fall.
  static constexpr float kFallDelay = 0.15f;
  static constexpr float kFallDuration = 1.0f;
  static constexpr float kRevealFade = 0.3f;

 private:
  // Keeps both subscriptions beside the cube they belong to, so they can be found and dropped
  // together for that one cube.
  struct CubeLink {
    Engine::Ref<Cube> cube;
    Engine::Subscription selected;
    Engine::Subscription deselected;
  };

  void FindChildren();
  void PlaceBottomPoint();
  void InitializeTube();
  void ResizeBody();
  void RespawnLines();
  void DestroyLines();
  void CalculatePlacementPoints();
  void DestroyCubes();
  void Subscribe(Cube& cube);
  void Unsubscribe(Cube& cube);
  void UpdateLayerOrder();
  void SetBodyAlphaFromSelection();
  // Tells each cube the cell it rests in, so lifting and lowering end on it exactly.
  void RefreshRestPositions();
  void StartElevationWatch();
  void ChangeState(TubeState newState);
  void OnStateEnter(TubeState state);
  void EnterCompleted();
  void ShowCompleteIcon();
  void CelebrateCubes(float duration);
  void HideCompleteIcon();
  void PlayCapAnimation();
  void TintCubeBodies(Engine::Color color, float duration);
  void StartPreparation();
  Engine::Routine PreparationRoutine();
  // Both parameters are taken by value, so the routine has its own copies while it waits. A
  // reference to a caller's local could dangle by the time the delay ends.
  Engine::Routine DestroyLater(Engine::Ref<Engine::GameObject> obj, float seconds);
  void RefreshDebugDisplay();
  float BottomY() const;

  // Separate from spawnedCubes, so editing that list directly leaves the links here unchanged.
  std::vector<CubeLink> cubeLinks_;
  Engine::Coroutine preparation_;
};

}  // namespace Korvane::Block
