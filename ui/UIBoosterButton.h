#pragma once
// The button of one booster on the game screen: shows the uses left or, when none are left,
// the coin price; refuses (with a toast saying why) a use the board cannot carry out now;
// spends or buys uses through the booster manager and then tells the game screen.

#include <optional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/BoosterData.h"
#include "platform/ads/AdsSdk.h"

namespace Korvane::Managers {

class UIBoosterButton : public Engine::Component {
 public:
  static constexpr Engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
  static constexpr Engine::Color kBlue{0, 0, 1, 1};
  static constexpr Engine::Color kRed{1, 0, 0, 1};
  static constexpr Engine::Color kUsable{1, 1, 1, 1};

  Engine::Ref<Engine::Button> boosterButton;
  Engine::Ref<Engine::Image> countImage;
  Engine::Ref<Engine::Text> countText;
  Engine::Ref<Engine::Image> coinImage;
  Engine::Ref<Engine::Text> coinText;
  Engine::Ref<Engine::Image> adImage;
  int maxCount = 3;
  int currentCount = 3;
  int coinCost = 50;
  bool useAds = true;
  float pulseScale = 1.1f;
  float pulseDuration = 0.3f;
  bool isAnimating = false;
  // Look, set by the scene: while the booster cannot act now (nothing to undo, no tube left to
  // add, or no uses left and too few coins to buy more) the button wears these instead and its
  // icon fades; it stays pressable, so a press still says why. Without them only the icon fades.
  Engine::Ref<Engine::Graphic> icon;
  Engine::SpritePtr readyFace, unavailableFace;
  Engine::SpritePtr readyBadge, unavailableBadge;
  float unavailableIconAlpha = 0.45f;

  Engine::Event<UIBoosterButton*> OnBoosterUsed;
  Engine::Event<UIBoosterButton*> OnBoosterPurchased;

  int CurrentCount() const { return currentCount; }
  int MaxCount() const { return maxCount; }
  bool HasCount() const { return currentCount > 0; }
  Data::BoosterType BoosterType() const { return boosterType; }
  // The game screen gives each button its kind when it is created.
  void SetBoosterType(Data::BoosterType type) { boosterType = type; }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Whether the board could carry this booster out now: something to undo (undo stays refused
  // for the rest of a level once a tube is completed), or room for another tube. True without
  // a board to ask.
  bool IsAvailableNow() const;
  bool ShowsAvailable() const { return shownAvailable_; }

  void RefreshFromBoosterManager();
  void ResetCount();
  void SetCount(int count);
  void SetCoinCost(int cost);
  void SetAdsEnabled(bool enabled);
  void WatchAds();
  void EarnReward(std::optional<Platform::Ads::Reward> reward);
  // What a press does.
  void OnButtonClick();
  void UpdateUI();
  // Whether the coins pay for more uses (true without a game manager to ask).
  bool CoinsCoverThePrice() const;
  bool CanPurchase() const;

 private:
  void UseBooster();
  void PurchaseWithCoins();
  void StartPulse();
  Engine::Routine Pulse();
  void Toast(const char* message, Engine::Color colour) const;

  void ShowAvailability(bool available);

  Data::BoosterType boosterType = Data::BoosterType::Undo;
  bool shownAvailable_ = true;
};

}  // namespace Korvane::Managers
