/*
 * Connects the in-level screen to the game: button clicks and booster uses become calls on the
 * board, and the level number and booster states are read back from the managers. Managers are
 * looked up through FindGameManager on each use rather than cached, so the handlers cope with one
 * that is absent. Clicks also raise this view's own events for outside listeners. Button, booster
 * and coin subscriptions last from Awake to OnDestroy, while the level subscription is made in
 * Show and dropped in Hide. After a successful board action, RefreshBoosterStates brings the
 * booster buttons back in line.
 */
#include "ui/GameView.h"

#include <fmt/format.h>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "game/board/BoardManager.h"
#include "game/managers/BoosterManager.h"
#include "game/managers/LevelManager.h"
#include "ui/CoinView.h"
#include "ui/GameLink.h"

namespace Korvane::Managers {

using Engine::Debug;

void GameView::Awake() {
  UIPanel::Awake();
  // The listeners capture this Ref instead of this, and each tests it first, so a click or event
  // arriving after the view is gone does nothing.
  Engine::Ref<GameView> self(this);
  if (auto* b = backButton.get()) b->onClick.AddListener([self] {
      if (auto* v = self.get()) v->OnBackClicked();
    });
  if (auto* b = shopButton.get()) b->onClick.AddListener([self] {
      if (auto* v = self.get()) v->OnShopClicked();
    });
  if (auto* b = resetButton.get()) b->onClick.AddListener([self] {
      if (auto* v = self.get()) v->OnResetClicked();
    });
  UpdateLevelInfo();
  // The screen starts hidden and waits for Show. This runs before any level subscription exists,
  // so there is nothing to drop yet.
  Hide();

  Debug::Log("GameView: Setting up booster events - undoButton: {0}", undoButton ? "ASSIGNED" : "NULL");
  // One handler serves both booster buttons; the button passed in tells them apart.
  auto purchased = [self](UIBoosterButton* b) {
    if (auto* v = self.get()) v->OnBoosterPurchasedHandler(b);
  };
  if (auto* u = undoButton.get()) {
    // The returned subscription is kept in boosterSubs_, which ties its lifetime to this view:
    // OnDestroy clears the list.
    boosterSubs_.push_back(u->OnBoosterUsed.Subscribe([self](UIBoosterButton* b) {
      if (auto* v = self.get()) v->OnUndoBoosterUsedHandler(b);
    }));
    boosterSubs_.push_back(u->OnBoosterPurchased.Subscribe(purchased));
    Debug::Log("GameView: Undo button events subscribed successfully");
  } else {
    Debug::LogError("GameView: UNDO BUTTON IS NULL! Please assign it in Inspector!");
  }
  if (auto* a = addTubeButton.get()) {
    boosterSubs_.push_back(a->OnBoosterUsed.Subscribe([self](UIBoosterButton* b) {
      if (auto* v = self.get()) v->OnAddTubeBoosterUsedHandler(b);
    }));
    boosterSubs_.push_back(a->OnBoosterPurchased.Subscribe(purchased));
  }
  GameManager* gm = FindGameManager(*this);
  // Ends up null when either manager is absent, and then no coin subscription is made.
  if (BoosterManager* bm = gm ? gm->GetBoosterManager() : nullptr) {
    coinsSpentSub_ = bm->OnCoinsSpent.Subscribe([self](int amount) {
      if (auto* v = self.get()) v->OnCoinsSpent(amount);
    });
    Debug::Log("GameView: Subscribed to BoosterManager coin events");
  }
  if (auto* u = undoButton.get()) {
    // The slot decides the type: whichever button is assigned as undo acts as Undo, replacing the
    // type it held before.
    u->SetBoosterType(Data::BoosterType::Undo);
    Debug::Log("GameView: Undo button set to BoosterType.Undo");
  }
  if (auto* a = addTubeButton.get()) {
    a->SetBoosterType(Data::BoosterType::AddTube);
    Debug::Log("GameView: AddTube button set to BoosterType.AddTube");
  }
}

void GameView::OnDestroy() {
  // RemoveAllListeners also drops listeners that other code added to these buttons, not just the
  // ones from Awake.
  for (auto* b : {backButton.get(), shopButton.get(), resetButton.get()})
    if (b) b->onClick.RemoveAllListeners();
  boosterSubs_.clear();
  coinsSpentSub_.Reset();
  levelSub_.Reset();
}

void GameView::Show() {
  UIPanel::Show();
  RefreshBoosterStates();
  // Reads the current level right away, because the subscription below reports only loads that
  // happen after it is made.
  UpdateLevelFromGameManager();
  GameManager* gm = FindGameManager(*this);
  if (!gm) return;
  if (LevelManager* lm = gm->GetLevelManager()) {
    Engine::Ref<GameView> self(this);
    levelSub_ = lm->OnLevelLoaded.Subscribe([self](std::shared_ptr<const Data::LevelData> level) {
      if (auto* v = self.get()) v->OnLevelLoaded(std::move(level));
    });
    Debug::Log("GameView: Subscribed to level changes");
  }
  Debug::Log("GameView: Subscribed to level changes and ready for game start events");
}

// Also called from Awake, so it has to work before the first Show.
void GameView::Hide() {
  UIPanel::Hide();
  GameManager* gm = FindGameManager(*this);
  if (gm && gm->GetLevelManager()) {
    levelSub_.Reset();
    Debug::Log("GameView: Unsubscribed from level changes");
  }
}

// The game manager has the last word. If it reports level 3, SetLevel(5) first stores 5, then
// UpdateLevelFromGameManager sees the mismatch and calls back with 3 and the title "Level 3".
// Storing currentLevel before that call is what ends the recursion, since the second pass finds
// the two equal. Without a game manager the 5 stands. An empty title keeps the previous one.
void GameView::SetLevel(int level, const std::string& title) {
  currentLevel = level;
  if (!title.empty()) levelTitle = title;
  UpdateLevelInfo();
  UpdateLevelFromGameManager();
}

void GameView::RefreshLevelText() { UpdateLevelFromGameManager(); }

void GameView::ForceRefreshLevelText() {
  Debug::Log("GameView: Force refreshing level text");
  UpdateLevelFromGameManager();
}

void GameView::RefreshAllLevelInfo() {
  Debug::Log("GameView: Refreshing all level information");
  UpdateLevelFromGameManager();
  RefreshBoosterStates();
  UpdateLevelInfo();
}

// Calls SetLevel only on a difference, which keeps the two methods from calling each other
// forever. With no game manager the screen keeps its last level.
void GameView::UpdateLevelFromGameManager() {
  GameManager* gm = FindGameManager(*this);
  if (!gm) return;
  int level = gm->GetCurrentGameLevel();
  if (level != currentLevel) {
    SetLevel(level, fmt::format("Level {0}", level));
    Debug::Log("GameView: Level updated from GameManager - {0}", level);
  }
  // Runs even when the level is unchanged, because the shown number also depends on test mode,
  // which can switch without currentLevel moving.
  UpdateLevelInfo();
}

void GameView::UpdateLevelInfo() {
  auto* text = levelText.get();
  if (!text) return;
  GameManager* gm = FindGameManager(*this);
  LevelManager* lm = gm ? gm->GetLevelManager() : nullptr;
  // The test index counts from zero, so index 4 is shown as 5. Outside test mode currentLevel is
  // shown as it is.
  text->text = std::to_string(lm && lm->IsTestMode() ? lm->TestLevelIndex() + 1 : currentLevel);
}

// With a booster manager both buttons reload from it and the method is done. Without one, the two
// helpers derive what they can from the board.
void GameView::RefreshBoosterStates() {
  GameManager* gm = FindGameManager(*this);
  if (gm && gm->GetBoosterManager()) {
    if (auto* u = undoButton.get()) {
      u->RefreshFromBoosterManager();
      Debug::Log("GameView: Undo button refreshed from BoosterManager");
    }
    if (auto* a = addTubeButton.get()) {
      a->RefreshFromBoosterManager();
      Debug::Log("GameView: AddTube button refreshed from BoosterManager");
    }
    return;
  }
  Debug::LogWarning("GameView: BoosterManager not available, using fallback button state update");
  UpdateUndoButtonState();
  UpdateAddTubeButtonState();
}

// Works down three sources: the booster manager if there is one, else the board, else nothing, in
// which case the count is set to 0. It repeats the booster manager check so that it also gives the
// right result when called on its own.
void GameView::UpdateUndoButtonState() {
  auto* u = undoButton.get();
  if (!u) {
    Debug::LogError("GameView: Undo button is NULL! Cannot update state!");
    return;
  }
  GameManager* gm = FindGameManager(*this);
  if (gm && gm->GetBoosterManager()) {
    u->RefreshFromBoosterManager();
    return;
  }
  BoardManager* board = gm ? gm->GetBoardManager() : nullptr;
  if (!board) {
    Debug::LogWarning("GameView: Managers not available, disabling undo button");
    u->SetCount(0);
    return;
  }
  // The board knows whether an undo is possible but not how many the player owns, so only the
  // clickable state changes and the count is left alone.
  if (auto* b = u->boosterButton.get()) b->interactable = board->CanUndo();
  Debug::Log("GameView: Undo button state updated (fallback) - CanUndo: {0}", Engine::TF(board->CanUndo()));
}

// Follows the same three steps as UpdateUndoButtonState, with the board's add-tube availability in
// place of CanUndo. A missing button is passed over silently here.
void GameView::UpdateAddTubeButtonState() {
  auto* a = addTubeButton.get();
  if (!a) return;
  GameManager* gm = FindGameManager(*this);
  if (gm && gm->GetBoosterManager()) {
    a->RefreshFromBoosterManager();
    return;
  }
  BoardManager* board = gm ? gm->GetBoardManager() : nullptr;
  if (!board) {
    a->SetCount(0);
    return;
  }
  if (auto* b = a->boosterButton.get()) b->interactable = board->IsAddTubeAvailable();
  Debug::Log("GameView: Add Tube button state updated (fallback) - CanAddTube: {0}",
             Engine::TF(board->IsAddTubeAvailable()));
}

void GameView::SetLevelImage(Engine::SpritePtr sprite) {
  // A null sprite is ignored, so the current picture stays instead of going blank.
  if (auto* img = levelImage.get(); img && sprite) img->sprite = std::move(sprite);
}

void GameView::ResetAllBoosters() {
  if (auto* u = undoButton.get()) u->ResetCount();
  if (auto* a = addTubeButton.get()) a->ResetCount();
}

void GameView::SetBoosterCounts(int addTubeCount) {
  if (auto* a = addTubeButton.get()) a->SetCount(addTubeCount);
}

void GameView::SetBoosterCosts(int addTubeCost) {
  if (auto* a = addTubeButton.get()) a->SetCoinCost(addTubeCost);
}

void GameView::SetBoosterAdsEnabled(bool addTubeAds) {
  if (auto* a = addTubeButton.get()) a->SetAdsEnabled(addTubeAds);
}

// The order matters: the game ends, then the board is cleared, then the boosters are refreshed
// against the empty board, and only then are listeners told. Whoever handles the event therefore
// finds the level already torn down. Without a game manager the cleanup is skipped but the event
// still fires, so the way back keeps working.
void GameView::OnBackClicked() {
  Debug::Log("Back button clicked - Return to main menu");
  PlayClickSound();
  Debug::Log("GameView: Cleaning board before returning to home...");
  if (GameManager* gm = FindGameManager(*this)) {
    gm->EndGame();
    if (BoardManager* board = gm->GetBoardManager()) {
      board->ClearBoard();
      // Leaving level 1 ends its tutorial: no hand is left pointing at the home screen.
      board->OnTutorialTransferCompleted();
    }
  }
  RefreshBoosterStates();
  Debug::Log("GameView: Board cleaned successfully");
  OnBackButtonClicked.Invoke();
}

void GameView::OnShopClicked() {
  Debug::Log("Shop button clicked - Open ShopView");
  PlayClickSound();
  OnShopButtonClicked.Invoke();
}

void GameView::OnResetClicked() {
  Debug::Log("Reset button clicked - Reset current level");
  PlayClickSound();
  // Raised before the reset, so listeners run while the old board is still in place, and they hear
  // of the click even if the reset then fails.
  OnResetButtonClicked.Invoke();
  GameManager* gm = FindGameManager(*this);
  if (!gm) {
    Debug::LogWarning("GameView: GameManager not found, cannot execute reset");
    return;
  }
  BoardManager* board = gm->GetBoardManager();
  if (!board) {
    Debug::LogWarning("GameView: BoardManager not found, cannot execute reset");
    return;
  }
  Debug::Log("GameView: Executing level reset...");
  if (!board->ResetLevel()) {
    Debug::LogWarning("GameView: Level reset failed!");
    return;
  }
  Debug::Log("GameView: Level reset executed successfully!");
  // A reset changes what can be undone or added, so the buttons are read again. The failure paths
  // above return early and leave them as they were.
  RefreshBoosterStates();
}

void GameView::OnUndoBoosterUsedHandler(UIBoosterButton* booster) {
  Debug::Log("=== UNDO BOOSTER HANDLER TRIGGERED ===");
  Debug::Log("GameView: Undo booster used - Booster: {0}", booster ? booster->name() : std::string());
  PlayClickSound();
  Debug::Log("GameView: Invoking OnUndoBoosterUsed event");
  // Listeners hear of the use before the board is asked, so the event means the booster was
  // pressed, not that a move was taken back.
  OnUndoBoosterUsed.Invoke(booster);
  Debug::Log("GameView: Calling ExecuteUndo()");
  ExecuteUndo();
  Debug::Log("=== END UNDO BOOSTER HANDLER ===");
}

void GameView::ExecuteUndo() {
  Debug::Log("=== EXECUTE UNDO STARTED ===");
  GameManager* gm = FindGameManager(*this);
  if (!gm) {
    Debug::LogError("GameView: GameManager not found, cannot execute undo");
    return;
  }
  BoardManager* board = gm->GetBoardManager();
  if (!board) {
    Debug::LogError("GameView: BoardManager not found, cannot execute undo");
    return;
  }
  // CanUndo is asked first so that a refusal can be explained from the board's state below.
  // ExecuteUndo may still return false, and then the buttons are not refreshed.
  if (board->CanUndo()) {
    if (board->ExecuteUndo()) {
      Debug::Log("GameView: Undo executed successfully!");
      RefreshBoosterStates();
    } else {
      Debug::LogWarning("GameView: Undo failed!");
    }
    Debug::Log("=== EXECUTE UNDO COMPLETED ===");
    return;
  }
  Debug::LogWarning("GameView: Cannot undo - {0}", board->GetUndoStatus());
  // These branches only choose a log message; the board is not touched. An empty history is tested
  // first, so the later ones are reached only when it is not empty.
  if (board->IsUndoHistoryEmpty()) {
    Debug::Log("GameView: No undo moves available - should show Toast message");
  } else if (board->UndoCount() > 0) {
    Debug::Log("GameView: Tubes are busy - should show Toast message");
  } else if (board->IsUndoing()) {
    Debug::Log("GameView: Undo in progress - should show Toast message");
  }
}

// As with undo, listeners are told first and the board is asked afterwards. The checks then run
// from lasting to passing: the per-level limit cannot be waited out, while busy tubes can become
// ready again. Each refusal returns before AddNewTube, leaving the board unchanged.
void GameView::OnAddTubeBoosterUsedHandler(UIBoosterButton* booster) {
  Debug::Log("Add tube booster used");
  PlayClickSound();
  OnAddTubeBoosterUsed.Invoke(booster);
  GameManager* gm = FindGameManager(*this);
  if (!gm) {
    Debug::LogWarning("GameView: GameManager not found, cannot execute add tube");
    return;
  }
  BoardManager* board = gm->GetBoardManager();
  if (!board) {
    Debug::LogWarning("GameView: BoardManager not found, cannot execute add tube");
    return;
  }
  if (!board->CanAddMoreTubes()) {
    Debug::LogWarning("GameView: Cannot add tube - reached maximum limit ({0}) for this level",
                      board->MaxAddTubePerLevel());
    Debug::Log("GameView: Add tube limit reached - should show Toast");
    return;
  }
  if (!board->IsAddTubeAvailable()) {
    Debug::LogWarning("GameView: Cannot add tube - not all tubes are in Idle or Completed state");
    Debug::Log("GameView: Tubes not ready for add tube - should show Toast");
    return;
  }
  if (!board->AddNewTube()) {
    Debug::LogWarning("GameView: Add tube failed!");
    return;
  }
  Debug::Log("GameView: Add tube executed successfully! Usage: {0}/{1}", board->AddTubeUsageCount(),
             board->MaxAddTubePerLevel());
  // Needed because the new tube may have used up the limit, which the add-tube button has to
  // reflect.
  RefreshBoosterStates();
}

// Only logs. The coin display reacts through OnCoinsSpent, which listens to the booster manager
// instead of the button.
void GameView::OnBoosterPurchasedHandler(UIBoosterButton* booster) {
  Debug::Log("Booster purchased: {0}", booster ? booster->name() : std::string());
}

void GameView::OnCoinsSpent(int coinAmount) {
  Debug::Log("GameView: Coins spent on booster purchase - Amount: {0}", coinAmount);
  GameManager* gm = FindGameManager(*this);
  if (!gm || !gm->GetUIManager()) return;
  auto* coins = world().FindObjectOfType<CoinView>();
  if (!coins) {
    Debug::LogWarning("GameView: CoinView not found in scene, cannot update coin display");
    return;
  }
  int balance = gm->GetCurrentCoins();
  coins->SetCoins(balance);
  coins->PlayCoinEffect(-coinAmount);
  Debug::Log("GameView: Updated CoinView - New amount: {0}", balance);
}

// The payload serves only as a null check and a name for the log; the number itself comes from the
// game manager, so this path and Show agree on the level. A null level is ignored.
void GameView::OnLevelLoaded(std::shared_ptr<const Data::LevelData> levelData) {
  if (!levelData) return;
  UpdateLevelFromGameManager();
  Debug::Log("GameView: Level loaded event received - {0}", levelData->name);
}

}  // namespace Korvane::Managers
