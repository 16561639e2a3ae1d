#pragma once
// The scene-wide owner of the game flow: holds the level manager, board, booster manager, UI
// manager and the two configuration assets; keeps the game state, the player's level number
// and coin balance (saved at once on every change); starts, restarts and ends games, reacts
// to level events, starts coin-pack purchases and credits successful ones.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "game/data/CubeConfig.h"
#include "game/data/GameConfig.h"
#include "game/data/LevelData.h"
#include "game/managers/UIManagerBase.h"
#include "net/ChargeMallResponse.h"

namespace Korvane::Managers {

class LevelManager;
class BoardManager;
class BoosterManager;

enum class GameState : int32_t { NotStarted = 0, Playing = 1, Paused = 2, GameOver = 3, LevelCompleted = 4 };
const char* GameStateName(GameState state);

class GameManager : public Engine::Component {
 public:
  using Commodity = NetWork::ChargeMallResponse::Commodity;

  struct ProductData {
    int32_t index = 0;
    double amonut = 0;  // the pack's price
    int32_t coinCount = 0;
    std::string productId;
  };
  static const std::map<int, ProductData>& ProductDatas();

  // Scene references.
  std::shared_ptr<const Data::CubeConfig> cubeConfig;
  std::shared_ptr<Data::GameConfig> gameConfig;
  Engine::Ref<LevelManager> levelManager;
  Engine::Ref<BoardManager> boardManager;
  Engine::Ref<UIManagerBase> uiManager;
  Engine::Ref<BoosterManager> boosterManager;
  // Opens the deposit panel with a commodity; set by the scene once the payment panel exists.
  std::function<void(const Commodity&)> depositPanel;

  GameState currentGameState = GameState::NotStarted;
  int currentGameLevel = 1;
  int currentCoins = 1000;

  Engine::Event<> OnGamePaused;
  Engine::Event<> OnGameResumed;
  Engine::Event<> OnGameOver;
  Engine::Event<> OnGameRestart;
  Engine::Event<> OnGameStarted;
  Engine::Event<> OnLevelCompletedEvent;

  // The stored instance, else the first one in the scene (stored then), else none with a warning.
  static GameManager* Instance();
  // The stored instance only, without searching or warning.
  static GameManager* InstanceIfAny();
  static void ForceCleanup();

  // The references, none when missing.
  UIManagerBase* GetUIManager() const { return uiManager.get(); }
  BoosterManager* GetBoosterManager() const { return boosterManager.get(); }
  std::shared_ptr<const Data::CubeConfig> GetCubeConfig() const { return cubeConfig; }
  std::shared_ptr<Data::GameConfig> GetGameConfig() const { return gameConfig; }
  LevelManager* GetLevelManager() const { return levelManager.get(); }
  BoardManager* GetBoardManager() const { return boardManager.get(); }
  GameState CurrentGameState() const { return currentGameState; }
  bool IsGamePaused() const { return currentGameState == GameState::Paused; }
  bool IsGameOver() const { return currentGameState == GameState::GameOver; }
  bool IsGameStarted() const {
    return currentGameState == GameState::Playing || currentGameState == GameState::Paused;
  }
  bool IsPlaying() const { return currentGameState == GameState::Playing; }
  bool IsLevelCompleted() const { return currentGameState == GameState::LevelCompleted; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

  void StartGame();
  void StartGameForNextLevel();
  void RestartGame();
  void PauseGame();
  void ResumeGame();
  void EndGame();
  void CompleteLevel();
  void SetGameState(GameState newState);

  int GetCurrentGameLevel() const { return currentGameLevel; }
  int GetCurrentCoins() const { return currentCoins; }
  void SetCurrentGameLevel(int level);
  void SetCoins(int amount);
  void AddCoins(int amount);
  void RemoveCoins(int amount);

  Data::CubeDataPtr GetCubeData(const std::string& cubeId) const;
  Data::CubeDataPtr GetCubeDataByIndex(int index) const;
  std::vector<Data::CubeDataPtr> GetAllCubeData() const;
  void SetCubeConfig(std::shared_ptr<const Data::CubeConfig> config);
  void SetLevelManager(LevelManager* manager);

  // Tells the player once per session, with a toast, when progress could not be saved.
  void NoteSaveResult(bool saved);
  static constexpr const char* kProgressUnsavedToast = "Progress cannot be saved!";

  void BuyProdcut(int index);
  void OnChargeSuceess(const Commodity& commodity);
  void OnChargeFailed(const Commodity& commodity);

  // The level manager's events.
  void OnLevelLoaded(std::shared_ptr<const Data::LevelData> levelData);
  void OnLevelCompleted(std::shared_ptr<const Data::LevelData> levelData);
  void OnLevelFailed(std::shared_ptr<const Data::LevelData> levelData);
  void OnLevelIndexChanged(int levelIndex);

 private:
  void LoadConfigs();
  void LoadGameData();
  // Hands level and coins to the prefs writer; `then` hears, on this thread, whether they reached
  // the disk.
  void SaveGameData(std::function<void(bool saved)> then = {});
  void InitializeManagers();
  void LoadInitialLevel();
  void KeepLevelInList();
  void TellProgressUnsaved();
  void SubscribeLevelEvents(LevelManager* manager);
  void BindLinks();
  void StartPlaying(const char* doneLine);

  static inline Engine::Ref<GameManager> instance_;
  std::vector<Engine::Subscription> levelSubs_;
  Engine::Ref<LevelManager> subscribedLevelManager_;
  std::vector<Engine::Subscription> chargeSubs_;
  bool isDuplicate_ = false;
  bool toldProgressUnsaved_ = false;
};

}  // namespace Korvane::Managers
