#include "game/managers/GameManager.h"

#include <algorithm>
#include <limits>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "game/board/BoardManager.h"
#include "game/board/GameLinks.h"
#include "game/managers/BoosterManager.h"
#include "game/managers/LevelManager.h"
#include "pay/FunctionDefine.h"
#include "pay/PurchaseJournal.h"

namespace Korvane::Managers {

using Engine::Debug;
using Engine::Prefs;

namespace {
constexpr Engine::Color kToastRed{1, 0, 0, 1};

// Coin sums stop at the ends of the int range instead of wrapping round.
int SaturatedSum(int64_t sum) {
  // The clamp comes before the cast, so the cast can't cut off high bits and turn a large sum into
  // an unrelated number.
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

const char* GameStateName(GameState state) {
  switch (state) {
    case GameState::NotStarted: return "NotStarted";
    case GameState::Playing: return "Playing";
    case GameState::Paused: return "Paused";
    case GameState::GameOver: return "GameOver";
    case GameState::LevelCompleted: return "LevelCompleted";
  }
  // Reached only by a value outside the enum, such as a number cast to GameState. The switch has
  // no default, so a compiler can warn when a new state is left out.
  return "NotStarted";
}

const std::map<int, GameManager::ProductData>& GameManager::ProductDatas() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid. Each key equals its pack's index, and each pack gives 100 coins per unit of price: pack
  // 3 costs 20.0 and gives 2000.
  static const std::map<int, ProductData> table = {
      {1, {1, 5.0, 500, "1"}},      {2, {2, 10.0, 1000, "2"}},    {3, {3, 20.0, 2000, "3"}},
      {4, {4, 50.0, 5000, "4"}},    {5, {5, 100.0, 10000, "5"}},  {6, {6, 200.0, 20000, "6"}},
      {7, {7, 500.0, 50000, "7"}},
  };
  return table;
}

GameManager* GameManager::InstanceIfAny() { return instance_.get(); }

GameManager* GameManager::Instance() {
  if (instance_) return instance_.get();
  // This search covers calls made before Awake has stored the instance. The result is kept, so
  // later calls return at the line above.
  if (auto* found = Engine::FindObjectOfType<GameManager>()) {
    instance_ = Engine::Ref<GameManager>(found);
    return found;
  }
  Debug::LogWarning("GameManager instance not found in scene. Please ensure GameManager is present in the scene.");
  return nullptr;
}

// Only the stored reference is dropped. The next Instance() call searches the scene again and may
// store the same object.
void GameManager::ForceCleanup() {
  if (!instance_) return;
  Debug::Log("GameManager: Force cleanup called");
  instance_.reset();
}

// --- creation and start-up -------------------------------------------------------------------

void GameManager::Awake() {
  // Instance() may already have stored this very object before its Awake ran, so only a different
  // one counts as a duplicate. The flag is set before Destroy because Start and OnDestroy read it,
  // and a duplicate must not load data or unbind the links of the real instance.
  if (instance_ && instance_.get() != this) {
    Debug::LogWarning("Multiple GameManager instances detected. Destroying duplicate.");
    isDuplicate_ = true;
    Engine::Destroy(gameObject());
    return;
  }
  instance_ = Engine::Ref<GameManager>(this);
  transform().root()->gameObject().dontDestroyOnLoad = true;
  Debug::Log("GameManager initialized as singleton");
  Engine::Application::SetTargetFrameRate(60);
  BindLinks();
}

// Tubes and cubes read the configuration through the links; they follow this manager's fields.
void GameManager::BindLinks() {
  // The lambdas capture this reference rather than the bare pointer, and test it on each call, so
  // an empty reference gives null instead of a read through a dead pointer. The fields are read at
  // call time, so a configuration set later is seen too.
  Engine::Ref<GameManager> self(this);
  Block::GameLinks::Bind({[self] { return self ? self->cubeConfig : nullptr; },
                          [self] { return self ? self->gameConfig : nullptr; }});
}

// The order matters. The saved level must be read before it can be clamped, the level manager must
// have built its list before KeepLevelInList can measure it, and the UI is initialized before the
// first level is loaded and before a toast may be shown.
void GameManager::Start() {
  if (isDuplicate_) return;
  // A cube configuration assigned beforehand, by the scene or SetCubeConfig, is kept and nothing
  // is loaded over it.
  if (!cubeConfig) LoadConfigs();
  LoadGameData();
  SetGameState(GameState::NotStarted);
  InitializeManagers();
  KeepLevelInList();
  if (uiManager) {
    Debug::Log("✅ UIManager found and ready");
    uiManager->Initialize();
  } else {
    Debug::LogWarning("UIManager is not assigned in Inspector! Please assign a UIManager component to GameManager.");
  }
  LoadInitialLevel();
  // Without a FunctionDefine instance there are no charge events to listen to and the game runs
  // on. The handlers capture this, so OnDestroy clears the subscriptions.
  if (auto* fd = NetWorkPayC::FunctionDefine::Instance.get()) {
    chargeSubs_.clear();
    chargeSubs_.push_back(fd->chargeSuccessCallBackParams1.Subscribe([this](const Commodity& c) { OnChargeSuceess(c); }));
    chargeSubs_.push_back(fd->chargeFailCallBackParams1.Subscribe([this](const Commodity& c) { OnChargeFailed(c); }));
  }
  if (!Prefs::CanSave()) TellProgressUnsaved();
  Debug::Log("🎮 GameManager ready! Press S to start the game.");
}

// A saved level outside the list (an old or damaged save, a shorter level set) starts the
// nearest level there is rather than an empty board.
void GameManager::KeepLevelInList() {
  if (!levelManager || levelManager->TotalLevelCount() == 0) return;
  int last = levelManager->TotalLevelCount();
  // With 10 levels, a saved 14 becomes 10 and a saved 0 becomes 1. The empty list was ruled out
  // above because clamp needs its lower bound not to exceed its upper one. The new number is
  // changed in memory only and reaches the preferences with the next SaveGameData.
  int nearest = std::clamp(currentGameLevel, 1, last);
  if (nearest == currentGameLevel) return;
  Debug::LogWarning("GameManager: saved level {0} is not among levels 1 to {1}; starting level {2}", currentGameLevel,
                    last, nearest);
  currentGameLevel = nearest;
}

void GameManager::NoteSaveResult(bool saved) {
  if (!saved) TellProgressUnsaved();
}

void GameManager::TellProgressUnsaved() {
  if (toldProgressUnsaved_) return;
  // Without a toast view there is nobody to tell yet; the next failure tries again.
  if (uiManager && uiManager->ShowToast(kProgressUnsavedToast, 3, kToastRed)) toldProgressUnsaved_ = true;
}

void GameManager::LoadConfigs() {
  cubeConfig = Engine::Resources::Load<Data::CubeConfig>("Configs/CubeConfig");
  if (cubeConfig) {
    Debug::Log("CubeConfig loaded successfully");
  } else {
    Debug::LogError("CubeConfig not found in Resources/Configs/. Please create one.");
  }
  if (gameConfig) {
    Debug::Log("GameConfig is assigned and ready to use");
  } else {
    Debug::LogWarning("GameConfig is not assigned in Inspector. Please assign it.");
  }
}

void GameManager::LoadGameData() {
  // The second arguments are what a first run starts with: level 1 and 1000 coins. The key names
  // must match those in SaveGameData.
  currentGameLevel = Prefs::GetInt("CurrentGameLevel", 1);
  currentCoins = Prefs::GetInt("CurrentCoins", 1000);
  Debug::Log("GameManager: Loaded game data - Level: {0}, Coins: {1}", currentGameLevel, currentCoins);
}

void GameManager::SaveGameData(std::function<void(bool saved)> then) {
  Prefs::SetInt("CurrentGameLevel", currentGameLevel);
  Prefs::SetInt("CurrentCoins", currentCoins);
  // On its way to the disk at once, written off the main thread so a slow disk never holds up a
  // frame. A failed write has logged its own line; the store tries again on the next change.
  Engine::Ref<GameManager> self(this);
  Prefs::SaveInBackground(
      [self, level = currentGameLevel, coins = currentCoins, then = std::move(then)](bool saved) {
        if (!saved) {
          if (self) self->NoteSaveResult(false);
        } else {
          Debug::Log("GameManager: Saved game data - Level: {0}, Coins: {1}", level, coins);
        }
        if (then) then(saved);
      });
}

// InitializeManagers calls this on every start and restart, so it must be repeatable. Null drops
// the current subscriptions, and a different manager replaces them.
void GameManager::SubscribeLevelEvents(LevelManager* lm) {
  if (!lm) {
    levelSubs_.clear();
    subscribedLevelManager_.reset();
    return;
  }
  // One subscription per handler, however often this runs.
  if (subscribedLevelManager_.get() == lm && !levelSubs_.empty()) return;
  levelSubs_.clear();
  levelSubs_.push_back(lm->OnLevelLoaded.Subscribe([this](auto level) { OnLevelLoaded(std::move(level)); }));
  levelSubs_.push_back(lm->OnLevelCompleted.Subscribe([this](auto level) { OnLevelCompleted(std::move(level)); }));
  levelSubs_.push_back(lm->OnLevelFailed.Subscribe([this](auto level) { OnLevelFailed(std::move(level)); }));
  levelSubs_.push_back(lm->OnLevelIndexChanged.Subscribe([this](int i) { OnLevelIndexChanged(i); }));
  subscribedLevelManager_ = Engine::Ref<LevelManager>(lm);
}

void GameManager::InitializeManagers() {
  Debug::Log("🔄 Initializing managers...");
  if (!levelManager) {
    Debug::LogError("LevelManager is not assigned in Inspector! Please assign a LevelManager component to GameManager.");
    return;
  }
  Debug::Log("✅ LevelManager found and assigned from Inspector");
  SubscribeLevelEvents(levelManager.get());
  // Its Init does its work once; asking again at every start would only warn.
  if (!levelManager->IsInitialized()) levelManager->Init();
  if (!boardManager) {
    Debug::LogError("BoardManager is not assigned in Inspector! Please assign a BoardManager component to GameManager.");
    return;
  }
  Debug::Log("✅ BoardManager found and assigned from Inspector");
  boardManager->InitBoard();
  if (!boosterManager) {
    Debug::LogError(
        "BoosterManager is not assigned in Inspector! Please assign a BoosterManager component to GameManager.");
  } else {
    Debug::Log("✅ BoosterManager found and assigned from Inspector");
    boosterManager->Init();
  }
  Debug::Log("✅ All managers initialized successfully!");
}

void GameManager::LoadInitialLevel() {
  if (!levelManager) {
    Debug::LogWarning("⚠️ LevelManager not assigned - cannot load initial level");
    return;
  }
  // Player levels count from 1 and list indexes from 0, so level 5 loads index 4. A successful
  // load raises OnLevelLoaded, whose handler here resets the state and initializes the board.
  if (levelManager->LoadLevel(currentGameLevel - 1)) {
    Debug::Log("✅ Initial level loaded: {0}", currentGameLevel);
  } else {
    Debug::LogWarning("⚠️ Failed to load initial level: {0}", currentGameLevel);
  }
}

// --- per frame and app events ----------------------------------------------------------------

void GameManager::Update() {
  // Saves made at the end of a frame fail quietly for the player otherwise.
  if (!toldProgressUnsaved_ && !Prefs::CanSave()) TellProgressUnsaved();
  // An S typed into a text field (an e-mail address) is typing, not a restart.
  if (!Engine::Input::GetShortcutDown(Engine::Key::S)) return;
  if (currentGameState == GameState::NotStarted) {
    StartGame();
  } else {
    Debug::Log("🔄 Game is already started. Restarting game...");
    RestartGame();
  }
}

// Pause and lost focus can both arrive for one interruption. The second finds the state already
// Paused and does nothing. Coming back doesn't resume by itself; ResumeGame has to be called.
void GameManager::OnApplicationPause(bool paused) {
  if (paused && currentGameState == GameState::Playing) PauseGame();
}

void GameManager::OnApplicationFocus(bool focused) {
  if (!focused && currentGameState == GameState::Playing) PauseGame();
}

void GameManager::OnDestroy() {
  // A duplicate left Awake before it stored itself, bound the links or subscribed to anything, so
  // it has nothing to undo.
  if (isDuplicate_) return;
  if (instance_.get() == this) {
    instance_.reset();
    Debug::Log("GameManager: Singleton instance cleaned up");
    Block::GameLinks::Unbind();
  }
  levelSubs_.clear();
  chargeSubs_.clear();
}

// --- game flow -------------------------------------------------------------------------------

void GameManager::StartPlaying(const char* doneLine) {
  // The state changes first, so listeners of the start event run before the board starts, and the
  // board already sees Playing.
  SetGameState(GameState::Playing);
  if (boardManager) {
    boardManager->StartGame();
  } else {
    Debug::LogWarning("⚠️ BoardManager not assigned - cannot start game");
  }
  Debug::Log("{0}", doneLine);
}

void GameManager::StartGame() {
  if (currentGameState == GameState::Playing) {
    Debug::LogWarning("Game is already started!");
    return;
  }
  Debug::Log("🎮 Starting game...");
  InitializeManagers();
  StartPlaying("🎮 Game started successfully! Press S again to restart.");
}

// Skips InitializeManagers, unlike StartGame. Loading a level has already put the state back to
// NotStarted and initialized the board through OnLevelLoaded.
void GameManager::StartGameForNextLevel() {
  if (currentGameState == GameState::Playing) {
    Debug::LogWarning("Game is already started!");
    return;
  }
  Debug::Log("🎮 Starting game for next level...");
  StartPlaying("🎮 Game started for next level successfully!");
}

void GameManager::RestartGame() {
  Debug::Log("🔄 Restarting game...");
  // The step through NotStarted is needed. Setting Playing while already Playing would be ignored,
  // and going there from Paused would raise OnGameResumed; from NotStarted it raises
  // OnGameStarted.
  SetGameState(GameState::NotStarted);
  Engine::Time::SetTimeScale(1);
  OnGameRestart.Invoke();
  InitializeManagers();
  SetGameState(GameState::Playing);
  Debug::Log("✅ Game restarted successfully!");
}

void GameManager::PauseGame() {
  if (currentGameState == GameState::NotStarted || currentGameState == GameState::GameOver) return;
  SetGameState(GameState::Paused);
  Debug::Log("Game paused");
}

void GameManager::ResumeGame() {
  if (currentGameState == GameState::NotStarted || currentGameState == GameState::GameOver) return;
  SetGameState(GameState::Playing);
  Debug::Log("Game resumed");
}

void GameManager::EndGame() {
  SetGameState(GameState::GameOver);
  Debug::Log("Game over");
}

void GameManager::CompleteLevel() {
  // The level manager's completion event reaches the same state through OnLevelCompleted.
  // Whichever comes second finds the state unchanged, so OnLevelCompletedEvent is raised once.
  if (currentGameState != GameState::Playing) return;
  SetGameState(GameState::LevelCompleted);
  Debug::Log("Level completed");
}

void GameManager::SetGameState(GameState newState) {
  // Setting the current state again is ignored, so callers may repeat a call without raising its
  // event twice.
  if (newState == currentGameState) return;
  GameState old = currentGameState;
  // Stored before the events go out, so a listener that asks for the state gets the new one. The
  // old value is kept to tell a resume from a fresh start. Entering NotStarted raises no event.
  currentGameState = newState;
  Debug::Log("Game state changed: {0} → {1}", GameStateName(old), GameStateName(newState));
  switch (newState) {
    case GameState::Playing:
      if (old == GameState::Paused) {
        OnGameResumed.Invoke();
      } else {
        OnGameStarted.Invoke();
      }
      break;
    case GameState::Paused: OnGamePaused.Invoke(); break;
    case GameState::GameOver: OnGameOver.Invoke(); break;
    case GameState::LevelCompleted: OnLevelCompletedEvent.Invoke(); break;
    case GameState::NotStarted: break;
  }
}

// --- level number and coins ------------------------------------------------------------------

void GameManager::SetCurrentGameLevel(int level) {
  // Only the lower end is held here. A number above the last level is stored as given, and
  // KeepLevelInList brings it back into the list at the next Start.
  currentGameLevel = level < 1 ? 1 : level;
  SaveGameData();
  Debug::Log("GameManager: Current game level set to {0}", currentGameLevel);
}

void GameManager::SetCoins(int amount) {
  currentCoins = amount < 0 ? 0 : amount;
  SaveGameData();
  Debug::Log("GameManager: Coins set to {0}", currentCoins);
}

void GameManager::AddCoins(int amount) {
  // The sum is made in 64 bits, as an int addition could overflow before it was checked. With
  // 2,147,480,000 coins, adding 5,000 gives 2,147,485,000, which is cut to 2,147,483,647.
  currentCoins = SaturatedSum(int64_t{currentCoins} + amount);
  SaveGameData();
  Debug::Log("GameManager: Added {0} coins. Total: {1}", amount, currentCoins);
}

void GameManager::RemoveCoins(int amount) {
  // The balance stops at zero: taking 500 from 300 gives -200, stored as 0. The caller isn't told
  // that the coins fell short, so it must compare the balance first.
  currentCoins = std::max(0, SaturatedSum(int64_t{currentCoins} - amount));
  SaveGameData();
  Debug::Log("GameManager: Removed {0} coins. Total: {1}", amount, currentCoins);
}

// --- configuration pass-through --------------------------------------------------------------

Data::CubeDataPtr GameManager::GetCubeData(const std::string& cubeId) const {
  // Start may have failed to load the configuration, so callers of these three getters must expect
  // null, or an empty list from GetAllCubeData.
  if (!cubeConfig) {
    Debug::LogError("CubeConfig is null. Cannot get cube data.");
    return nullptr;
  }
  return cubeConfig->GetCubeData(cubeId);
}

Data::CubeDataPtr GameManager::GetCubeDataByIndex(int index) const {
  if (!cubeConfig) {
    Debug::LogError("CubeConfig is null. Cannot get cube data.");
    return nullptr;
  }
  return cubeConfig->GetCubeDataByIndex(index);
}

std::vector<Data::CubeDataPtr> GameManager::GetAllCubeData() const {
  if (!cubeConfig) {
    Debug::LogError("CubeConfig is null. Cannot get cube data.");
    return {};
  }
  return cubeConfig->GetAllCubeData();
}

// Set before Start, this also keeps LoadConfigs from running.
void GameManager::SetCubeConfig(std::shared_ptr<const Data::CubeConfig> config) {
  cubeConfig = std::move(config);
  Debug::Log("CubeConfig updated in GameManager");
}

void GameManager::SetLevelManager(LevelManager* manager) {
  // The old manager's subscriptions go first, so its events can't drive the game any more. The new
  // manager is subscribed to but not initialized here; the next InitializeManagers does that. Null
  // leaves no level manager.
  levelSubs_.clear();
  subscribedLevelManager_.reset();
  levelManager = Engine::Ref<LevelManager>(manager);
  if (manager) SubscribeLevelEvents(manager);
  Debug::Log("LevelManager updated in GameManager");
}

// --- level events ----------------------------------------------------------------------------

void GameManager::OnLevelLoaded(std::shared_ptr<const Data::LevelData> levelData) {
  Debug::Log("GameManager: Level loaded - {0}", levelData ? levelData->name : "");
  // Leaving Playing here lets StartGameForNextLevel through, since it refuses to run while the
  // state is Playing.
  SetGameState(GameState::NotStarted);
  if (boardManager) boardManager->InitBoard();
}

void GameManager::OnLevelCompleted(std::shared_ptr<const Data::LevelData> levelData) {
  Debug::Log("GameManager: Level completed - {0}", levelData ? levelData->name : "");
  SetGameState(GameState::LevelCompleted);
}

void GameManager::OnLevelFailed(std::shared_ptr<const Data::LevelData> levelData) {
  Debug::Log("GameManager: Level failed - {0}", levelData ? levelData->name : "");
  SetGameState(GameState::GameOver);
}

// Only logs. The saved player level isn't tied to the loaded index and changes through
// SetCurrentGameLevel.
void GameManager::OnLevelIndexChanged(int levelIndex) {
  Debug::Log("GameManager: Level index changed to {0}", levelIndex);
}

// --- purchases -------------------------------------------------------------------------------

void GameManager::BuyProdcut(int index) {
  const auto& table = ProductDatas();
  // An index that isn't in the table buys pack 1, so entry 1 must stay in the table: at() throws
  // without it.
  ProductData pack = table.at(1);
  if (auto it = table.find(index); it != table.end()) pack = it->second;
  Commodity commodity;
  commodity.id = pack.index;
  commodity.amount = pack.amonut;
  commodity.extra_items = std::map<std::string, double>{{"2", static_cast<double>(pack.coinCount)}};
  // OnChargeSuceess credits the amount in this field, so it must hold the coin count. For index 3
  // that is 2000, next to an amount of 20.0.
  commodity.posision = pack.coinCount;
  commodity.productId = pack.productId;
  if (depositPanel) {
    depositPanel(commodity);
  } else {
    Debug::LogWarning("GameManager: no deposit panel in the scene, pack {0} cannot be bought", pack.index);
  }
}

void GameManager::OnChargeSuceess(const Commodity& commodity) {
  Debug::Log("GameManager OnChargeSuceess index = {0}", commodity.id);
  // A named order is credited once: its "credited" mark and the coins go into the same save
  // (AddCoins saves), so a crash leaves both or neither, and a second success finds it credited.
  // That save is written off the main thread; until it lands the disk holds the order as pending
  // (PurchaseJournal::Begin wrote it at once, before the charge went out), so a crash meanwhile
  // leaves it to the next start's reconciler, which asks the server and credits it then. Any
  // later save that must be on disk at once (Prefs::Save) first waits for this one. The player
  // is told of the credit once the save has an answer: a game killed after the "payment
  // received" strip keeps the coins (a save that failed says so with its own toast, and the
  // coins stay in play and go with the next save).
  auto* fd = NetWorkPayC::FunctionDefine::Instance.get();
  std::string order = fd ? fd->ConfirmingOrder() : std::string();
  if (!order.empty()) {
    NetWorkPayC::PurchaseEntry known;
    known.order_no = order;
    known.pack = commodity.id;
    known.coins = commodity.posision;
    known.amount = commodity.amount;
    known.payCenter = fd->isPayCenter;
    if (!NetWorkPayC::PurchaseJournal::MarkCredited(order, &known)) {
      Debug::Log("GameManager: order {0} was credited already; nothing more is added", order);
      return;
    }
  }
  const int coins = commodity.posision;
  currentCoins = SaturatedSum(int64_t{currentCoins} + coins);
  Engine::Ref<GameManager> self(this);
  SaveGameData([self, coins](bool) {
    if (auto* me = self.get(); me && me->uiManager) me->uiManager->ShowPurchaseCredited(coins, me->currentCoins);
  });
  Debug::Log("GameManager: Added {0} coins. Total: {1}", coins, currentCoins);
}

// A failed charge changes neither the balance nor the purchase journal here.
void GameManager::OnChargeFailed(const Commodity& commodity) {
  Debug::Log("GameManager OnChargeFailed index = {0}", commodity.id);
}

}  // namespace Korvane::Managers
