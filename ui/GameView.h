#pragma once
// The screen over the board while a level is played: level number, back, shop and reset
// buttons and the two booster buttons. Carries out the undo or the added tube once a booster
// button has spent a use, resets the level, leaves to the home screen, and takes the price of
// a booster bought with coins off through the coin counter.

#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/LevelData.h"
#include "ui/UIBoosterButton.h"
#include "ui/UIPanel.h"

namespace Korvane::Managers {

class GameView : public Utils::UIPanel {
 public:
  Engine::Ref<Engine::Button> backButton;
  Engine::Ref<Engine::Image> levelImage;
  Engine::Ref<Engine::Text> levelText;
  Engine::Ref<Engine::Button> shopButton;
  Engine::Ref<UIBoosterButton> undoButton;
  Engine::Ref<UIBoosterButton> addTubeButton;
  Engine::Ref<Engine::Button> resetButton;
  int currentLevel = 1;
  std::string levelTitle = "Level";

  Engine::Event<> OnBackButtonClicked;
  Engine::Event<> OnShopButtonClicked;
  Engine::Event<> OnResetButtonClicked;
  Engine::Event<UIBoosterButton*> OnUndoBoosterUsed;
  Engine::Event<UIBoosterButton*> OnAddTubeBoosterUsed;

  void Awake() override;
  void OnDestroy() override;
  void Show() override;
  void Hide() override;

  void SetLevel(int level, const std::string& title);
  void RefreshLevelText();
  void ForceRefreshLevelText();
  void RefreshAllLevelInfo();
  void UpdateLevelFromGameManager();
  void RefreshBoosterStates();
  void UpdateUndoButtonState();
  void UpdateAddTubeButtonState();
  void SetLevelImage(Engine::SpritePtr sprite);
  void ResetAllBoosters();
  void SetBoosterCounts(int addTubeCount);
  void SetBoosterCosts(int addTubeCost);
  void SetBoosterAdsEnabled(bool addTubeAds);

  // Button and event handlers.
  void OnBackClicked();
  void OnShopClicked();
  void OnResetClicked();
  void OnUndoBoosterUsedHandler(UIBoosterButton* booster);
  void OnAddTubeBoosterUsedHandler(UIBoosterButton* booster);
  void OnBoosterPurchasedHandler(UIBoosterButton* booster);
  void OnCoinsSpent(int coinAmount);
  void OnLevelLoaded(std::shared_ptr<const Data::LevelData> levelData);

 private:
  void UpdateLevelInfo();
  void ExecuteUndo();
  std::vector<Engine::Subscription> boosterSubs_;
  Engine::Subscription coinsSpentSub_;
  Engine::Subscription levelSub_;
};

}  // namespace Korvane::Managers
