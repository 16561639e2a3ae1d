#pragma once
// The board: turns the current level record into tubes laid out in one or two rows, turns
// taps into tube selections, decides whether and how many cubes may move, flies them along a
// curved three-part path, queues a move whose target is still busy, checks completion after
// every move and reports a won level. The undo history, the add-tube booster and the
// first-level tutorial are part of it too.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "game/board/Cube.h"
#include "game/board/Tube.h"
#include "game/data/LevelData.h"

namespace Korvane::Managers {

class GameManager;
class LevelManager;

// One recorded move, for undo: tubes by index in the board's list, cubes top-most first.
struct UndoMove {
  UndoMove(int source, int target, std::vector<Engine::Ref<Block::Cube>> cubes)
      : sourceTubeIndex(source), targetTubeIndex(target), transferCubes(std::move(cubes)) {}
  int sourceTubeIndex;
  int targetTubeIndex;
  std::vector<Engine::Ref<Block::Cube>> transferCubes;
};

struct PendingTransferRequest {
  PendingTransferRequest(Block::Tube* source, Block::Tube* target, float time)
      : sourceTube(source), targetTube(target), requestTime(time) {}
  Engine::Ref<Block::Tube> sourceTube;
  Engine::Ref<Block::Tube> targetTube;
  float requestTime;
};

class BoardManager : public Engine::Component {
 public:
  static constexpr int MAX_ADD_TUBE_PER_LEVEL = 3;
  static constexpr int MAX_UNDO_HISTORY = 50;
  static constexpr float TRANSFER_PATH_DURATION = 3.0f;
  static constexpr float PENDING_REQUEST_TIMEOUT = 30.0f;

  // Scene settings.
  Engine::Ref<Engine::Transform> rowUp, rowCenter, rowDown;
  Engine::Prefab tubeTemplate;
  bool enableHiddenMode = false;
  Engine::Ref<Engine::GameObject> handObject;
  float handAnimationDuration = 1;
  // Set by the scene, which places the hand: puts it on a tube, the one to tap next. The board
  // says which tube (the first step's, then the one to drop on) and when the tubes moved.
  std::function<void(Block::Tube& tube)> pointHandAt;
  // Called before tubes are laid out across the visible width (a level's start, an added tube)
  // with the most tubes a row will hold and whether the board has two rows, so the scene can
  // frame its camera for them first. Without it the view stays as it is.
  std::function<void(int widestRow, bool twoRows)> frameRows;
  // Above 0: tubes slide to new places in a row over this many seconds (an added tube, a
  // resized window) and an added tube pops in; 0 moves them at once.
  float respaceSeconds = 0;

  // --- level hook-up and building ---------------------------------------------------------
  void InitBoard();
  void StartGame();
  bool ResetLevel();
  void ClearBoard();
  void SetLevelData(std::shared_ptr<const Data::LevelData> data) { levelData = std::move(data); }
  const std::shared_ptr<const Data::LevelData>& LevelData() const { return levelData; }
  const std::vector<Engine::Ref<Block::Tube>>& SpawnedTubes() const { return spawnedTubes; }
  Block::Tube* CurrentlySelectedTube() const { return currentlySelectedTube.get(); }
  Block::Tube* FirstSelectedTube() const { return firstSelectedTube.get(); }
  bool EnableHiddenMode() const { return enableHiddenMode; }
  Block::Tube* GetTube(int index) const;
  int GetTubeCount() const { return static_cast<int>(spawnedTubes.size()); }
  bool HasSelectedTube() const { return static_cast<bool>(currentlySelectedTube); }
  void DeselectAllTubes();

  // --- taps and moves ---------------------------------------------------------------------
  void HandleTubeClick(Block::Tube* clickedTube);
  bool CanTransferCubes(Block::Tube* sourceTube, Block::Tube* targetTube) const;
  void TransferCubes(Block::Tube* sourceTube, Block::Tube* targetTube);
  void ClearPendingTransferRequest();
  const std::optional<PendingTransferRequest>& PendingRequest() const { return pendingTransferRequest; }
  // Open moves (started, not all cubes landed).
  int OpenMoveCount() const { return static_cast<int>(moves_.size()); }

  // --- hidden mode ------------------------------------------------------------------------
  void SetHiddenModeBasedOnLevelIndex();
  void SetHiddenModeForLevel();
  void ToggleHiddenMode();
  void ForceEnableHiddenMode();
  void ForceDisableHiddenMode();
  void ResetHiddenModeToAuto();
  std::string GetHiddenModeInfo() const;

  // --- undo -------------------------------------------------------------------------------
  bool CanUndo() const { return !undoHistory.empty() && AreAllTubesIdle() && !isUndoing; }
  int UndoCount() const { return static_cast<int>(undoHistory.size()); }
  bool IsUndoHistoryEmpty() const { return undoHistory.empty(); }
  bool IsUndoing() const { return isUndoing; }
  bool AreAllTubesIdle() const;
  std::string GetUndoStatus() const;
  bool ExecuteUndo();
  void ClearUndoHistory() { undoHistory.clear(); }
  void AddUndoMove(Block::Tube* sourceTube, Block::Tube* targetTube,
                   const std::vector<Engine::Ref<Block::Cube>>& cubesToTransfer);
  const std::vector<UndoMove>& UndoHistory() const { return undoHistory; }

  // Moves made on this board since it was last built, undone ones included: what the win
  // screen weighs against the level's shortest solution.
  int MoveCount() const { return moveCount_; }

  // --- add tube ---------------------------------------------------------------------------
  int MaxAddTubePerLevel() const { return MAX_ADD_TUBE_PER_LEVEL; }
  int AddTubeUsageCount() const { return addTubeUsageCount; }
  bool CanAddMoreTubes() const { return addTubeUsageCount < MAX_ADD_TUBE_PER_LEVEL; }
  bool CanAddTube() const;
  bool IsAddTubeAvailable() const { return CanAddTube(); }
  bool AddNewTube();
  Engine::Transform* DetermineTargetRow() const;
  static std::shared_ptr<Data::TubeData> CreateEmptyTubeData();
  bool SpawnSingleTube(std::shared_ptr<Data::TubeData> tubeData, Engine::Transform* rowParent);
  void RepositionTubesInRow(Engine::Transform* rowParent);
  // Frames the view for the rows as they stand and spaces every row across it again: after an
  // added tube, and whenever the visible width changes (a resized window).
  void LayOutAgain();
  Engine::Vector3 CalculateNewTubePosition(Engine::Transform* rowParent, int tubeIndex) const;
  void DebugTubePositions() {}
  void TestRowSelectionLogic() {}

  // --- tutorial ---------------------------------------------------------------------------
  void StartTutorial();
  void ShowLevel2Message();
  void OnTutorialTubeSelected(Block::Tube* selectedTube);
  void OnTutorialTransferCompleted();
  Block::Tube* FindTubeWithBalls() const;
  void ShowTutorialHand();
  void AnimateHandTapping();
  void HideTutorialHand();
  void ShowTutorialToast(const std::string& message, float duration);
  bool IsTutorialActive() const { return isTutorialActive; }
  bool HasSelectedFirstTube() const { return hasSelectedFirstTube; }
  Block::Tube* TutorialTargetTube() const { return tutorialTargetTube.get(); }
  // The tube the tutorial hand points at now; none while it is hidden.
  Block::Tube* HandTube() const { return handTube_.get(); }

  // --- easing and path helpers --------------------------------------------------------------
  static float EaseInQuad(float t) { return t * t; }
  static float EaseInPower(float t, float power);
  static float EaseOutQuad(float t) { return 1 - (1 - t) * (1 - t); }
  static float EaseInOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2; }
  static Engine::Vector3 CalculateCurvedPathControlPoint(Engine::Vector3 a, Engine::Vector3 b);
  static Engine::Vector3 CalculatePositionAlongPath(Engine::Vector3 start, Engine::Vector3 out1, Engine::Vector3 out2,
                                                    Engine::Vector3 end, float t);
  Engine::Routine MoveCubeSegment(Engine::Ref<Block::Cube> cube, Engine::Vector3 startPos, Engine::Vector3 endPos,
                                  float duration);
  void AddBounceEffect(Block::Cube* cube, Engine::Vector3 finalPosition);
  // The last recorded flight path, for the editor's drawing.
  const std::vector<Engine::Vector3>& TransferPath() const { return transferPath; }
  float TransferPathTime() const { return transferPathTime; }

  void Update() override;
  void OnDestroy() override;

  // Visible width of the layout: the orthographic main camera's, else 10.
  static float VisibleWidth();
  // Where tube `index` of a row of `count` stands across a visible width `w`: the row spaces
  // them evenly, W / (count + 1) apart, centred on 0.
  static float SlotX(int index, int count, float w) {
    return (static_cast<float>(index) + 1) * w / (static_cast<float>(count) + 1) - w / 2;
  }

 private:
  struct OpenMove {
    uint64_t id;
    int totalCubesTransferring;
    int completedTransfers;
    Engine::Ref<Block::Tube> pendingCompletionCheck;
    Engine::Ref<Block::Tube> source;
  };

  void OnLevelLoaded(std::shared_ptr<const Data::LevelData> data);
  void SpawnLevel();
  void SpawnRow(const std::vector<std::shared_ptr<Data::TubeData>>& records, Engine::Transform* row);
  Block::Tube* SpawnTubeObject(Engine::Transform* row, Engine::Vector3 localPosition);
  void AttachTube(Block::Tube& tube, std::shared_ptr<Data::TubeData> record);
  void HandleTap();
  void CheckPendingTimeout();
  void OnTubeSelected(Block::Tube& tube);
  void OnTubeDeselected(Block::Tube& tube);
  void SelectAsFirst(Block::Tube& tube);
  void ClearSelection();
  void QueueTransfer(Block::Tube* source, Block::Tube* target);
  void OnPendingTargetStateChanged(Block::Tube& tube);
  void StartTransfer(Block::Tube* source, Block::Tube* target);
  Engine::Routine FollowPath(Engine::Ref<Block::Cube> cube, Engine::Vector3 start, Engine::Vector3 out1,
                             Engine::Vector3 out2, Engine::Vector3 end);
  Engine::Routine FlyCube(Engine::Ref<Block::Cube> cube, Engine::Ref<Block::Tube> source,
                          Engine::Ref<Block::Tube> target, Engine::Vector3 start, Engine::Vector3 out1,
                          Engine::Vector3 out2, Engine::Vector3 end, float delay, int index, uint64_t moveId);
  void CheckTubeCompletion(Block::Tube* tube);
  void CheckGameWin();
  Engine::Routine WinRoutine();
  Engine::Routine UndoRoutine(std::optional<UndoMove> move);
  Engine::Routine TutorialRoutine();
  void PointHandAt(Block::Tube* tube);
  Engine::Routine Level2Routine();
  int IndexOf(const Block::Tube* tube) const;
  float FlightDuration() const;
  bool UseAcceleration() const;
  float AccelerationCurve() const;
  bool TrailDuringTransfer() const;
  bool PathVisualization() const;
  static int ObjectCount(const Engine::Transform* row);

  std::shared_ptr<const Data::LevelData> levelData;
  std::vector<Engine::Ref<Block::Tube>> spawnedTubes;
  Engine::Ref<Block::Tube> firstSelectedTube;
  Engine::Ref<Block::Tube> currentlySelectedTube;
  std::vector<OpenMove> moves_;
  uint64_t nextMoveId_ = 1;
  std::optional<PendingTransferRequest> pendingTransferRequest;
  Engine::Subscription pendingSubscription_;
  std::vector<Engine::Vector3> transferPath;
  float transferPathTime = 0;
  int addTubeUsageCount = 0;
  Engine::Ref<Block::Tube> handTube_;
  int moveCount_ = 0;
  std::vector<UndoMove> undoHistory;
  bool isUndoing = false;
  bool isTutorialActive = false;
  bool hasSelectedFirstTube = false;
  Engine::Ref<Block::Tube> tutorialTargetTube;

  struct TubeLink {
    Engine::Ref<Block::Tube> tube;
    Engine::Subscription selected, deselected;
  };
  std::vector<TubeLink> tubeLinks_;
  std::vector<Engine::Subscription> levelSubs_;
  Engine::Ref<LevelManager> subscribedLevelManager_;
};

}  // namespace Korvane::Managers
