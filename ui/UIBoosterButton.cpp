/*
 * Runs one booster button: a press uses the booster while uses remain and otherwise tries to buy
 * more with coins. The booster manager owns the real count and price when there is one; the fields
 * here are a copy taken by RefreshFromBoosterManager after each successful use or purchase.
 * Without that manager the button keeps its own count. UpdateUI redraws the number and badges when
 * those values change, while Update repaints the available or unavailable look each frame. Both
 * kinds of success pulse the button and raise an event for listeners.
 */
#include "ui/UIBoosterButton.h"

#include <algorithm>
#include <string>

#include "ads/AdsControl.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/TweenHelpers.h"
#include "game/board/BoardManager.h"
#include "game/managers/BoosterManager.h"
#include "game/managers/GameManager.h"
#include "ui/GameLink.h"

namespace Korvane::Managers {

using Data::BoosterType;
using Data::BoosterTypeName;
using Engine::Debug;

namespace {
GameManager* gameOf(const Engine::Component& c) { return FindGameManager(c); }
}  // namespace

void UIBoosterButton::Awake() {
  if (auto* b = boosterButton.get()) {
    Engine::Ref<UIBoosterButton> self(this);
    b->onClick.AddListener([self] {
      if (auto* v = self.get()) v->OnButtonClick();
    });
  }
  if (auto* i = coinImage.get()) i->gameObject().SetActive(false);
  if (auto* i = adImage.get()) i->gameObject().SetActive(false);
  UpdateUI();
}

void UIBoosterButton::Update() {
  // Every frame: the board and the coins change under it, and the scene may dress it after it
  // woke. Out of uses and short of coins it cannot act either.
  ShowAvailability(IsAvailableNow() && (currentCount > 0 || CoinsCoverThePrice()));
}

// Tells whether the board would allow the booster, apart from uses and coins. Without a board
// nothing speaks against it, so the answer is true. Undo needs at least one recorded move and is
// ruled out as soon as any tube on the board is completed.
bool UIBoosterButton::IsAvailableNow() const {
  GameManager* gm = gameOf(*this);
  BoardManager* board = gm ? gm->GetBoardManager() : nullptr;
  if (!board) return true;
  if (boosterType == BoosterType::AddTube) return board->CanAddMoreTubes();
  if (board->IsUndoHistoryEmpty()) return false;
  for (const auto& tube : board->SpawnedTubes())
    if (tube && tube->IsCompleted()) return false;
  return true;
}

// Changes only the look; the button stays pressable. A picture that is not set leaves the current
// sprite in place, so a bare layout keeps its face and badge and only the icon's alpha changes.
void UIBoosterButton::ShowAvailability(bool available) {
  shownAvailable_ = available;
  if (auto* b = boosterButton.get())
    if (auto* img = b->GetComponent<Engine::Image>()) {
      const Engine::SpritePtr& face = available ? readyFace : unavailableFace;
      if (face) img->sprite = face;
    }
  if (auto* i = countImage.get()) {
    const Engine::SpritePtr& badge = available ? readyBadge : unavailableBadge;
    if (badge) i->sprite = badge;
  }
  if (auto* g = icon.get()) g->color.a = available ? 1.0f : unavailableIconAlpha;
}

void UIBoosterButton::OnDestroy() {
  if (auto* b = boosterButton.get()) b->onClick.RemoveAllListeners();
}

void UIBoosterButton::Toast(const char* message, Engine::Color colour) const {
  GameManager* gm = gameOf(*this);
  if (auto* ui = gm ? gm->GetUIManager() : nullptr) ui->ShowToast(message, 2, colour);
}

// Without a game manager, a booster manager or data for this type it returns early, and the count,
// price and ads flag keep their present values.
void UIBoosterButton::RefreshFromBoosterManager() {
  GameManager* gm = gameOf(*this);
  BoosterManager* bm = gm ? gm->GetBoosterManager() : nullptr;
  if (!bm) return;
  Data::BoosterData* data = bm->GetBoosterData(boosterType);
  if (!data) return;
  currentCount = data->currentCount;
  Debug::Log("========boosterType = {0}", BoosterTypeName(boosterType));
  Debug::Log("========coinCost = {0}", data->coinCost);
  coinCost = data->coinCost;
  useAds = data->useAdsForPurchase;
  UpdateUI();
  Debug::Log("UIBoosterButton: Refreshed {0} - Count: {1}, CoinCost: {2}, UseAds: {3}", BoosterTypeName(boosterType),
             currentCount, coinCost, Engine::TF(useAds));
}

void UIBoosterButton::ResetCount() {
  currentCount = maxCount;
  UpdateUI();
}

void UIBoosterButton::SetCount(int count) {
  // std::clamp is undefined when the upper bound lies below the lower one, hence the inner max for
  // a negative maxCount. With maxCount 3, a count of 5 becomes 3 and -2 becomes 0.
  currentCount = std::clamp(count, 0, std::max(0, maxCount));
  UpdateUI();
}

void UIBoosterButton::SetCoinCost(int cost) {
  coinCost = cost;
  UpdateUI();
}

void UIBoosterButton::SetAdsEnabled(bool enabled) {
  useAds = enabled;
  UpdateUI();
}

void UIBoosterButton::UpdateUI() {
  if (auto* t = countText.get()) t->text = std::to_string(currentCount);
  // The count badge and the coin picture exclude each other: uses left show the number, none left
  // shows the price.
  if (auto* i = countImage.get()) i->gameObject().SetActive(currentCount > 0);
  if (auto* i = coinImage.get()) i->gameObject().SetActive(currentCount <= 0);
  if (auto* i = adImage.get()) i->gameObject().SetActive(false);
  if (auto* t = coinText.get()) t->text = std::to_string(coinCost);
  // Always pressable, so a press always answers; what it cannot do now shows in its face
  // (ShowAvailability), the same grey for every reason.
  if (auto* b = boosterButton.get()) {
    b->interactable = true;
    if (auto* img = b->GetComponent<Engine::Image>()) img->color = kUsable;
  }
}

bool UIBoosterButton::CoinsCoverThePrice() const {
  GameManager* gm = gameOf(*this);
  // Without a game manager there is no balance to compare, so the price counts as covered and the
  // button is not greyed for it. CanPurchase answers the same situation with false for boosters
  // other than AddTube.
  return !gm || gm->GetCurrentCoins() >= coinCost;
}

bool UIBoosterButton::CanPurchase() const {
  // AddTube passes whatever the balance is. With a booster manager present, its purchase call then
  // decides, and a refusal there shows the same message about coins.
  if (boosterType == BoosterType::AddTube) return true;
  GameManager* gm = gameOf(*this);
  return gm && gm->GetCurrentCoins() >= coinCost;
}

void UIBoosterButton::OnButtonClick() {
  if (currentCount > 0) {
    UseBooster();
  } else if (CanPurchase()) {
    PurchaseWithCoins();
  } else {
    // Out of uses and short of coins: say so rather than stay silent.
    Debug::LogWarning("Failed to purchase booster {0} with coins", BoosterTypeName(boosterType));
    Toast("Not enough coins to purchase booster!", kRed);
  }
}

void UIBoosterButton::UseBooster() {
  GameManager* gm = gameOf(*this);
  BoardManager* board = gm ? gm->GetBoardManager() : nullptr;
  // The board is asked before a use is spent, so a press that the board would refuse costs
  // nothing. Without a board these checks are skipped.
  if (boosterType == BoosterType::Undo && board && !board->CanUndo()) {
    Debug::LogWarning("Cannot use Undo booster - {0}", board->GetUndoStatus());
    if (board->IsUndoHistoryEmpty()) {
      Toast("No undo moves available!", kYellow);
      Debug::Log("UIBoosterButton: No undo moves available - Toast shown");
    } else if (board->UndoCount() >= 1) {
      Toast("Cannot undo while tubes are active!", kYellow);
      Debug::Log("UIBoosterButton: Cannot undo while tubes active - Toast shown");
    } else if (board->IsUndoing()) {
      Toast("Undo in progress, please wait!", kBlue);
      Debug::Log("UIBoosterButton: Undo in progress - Toast shown");
    }
    return;
  }
  if (boosterType == BoosterType::AddTube && board) {
    // The level's limit is tested before readiness, because waiting for the tubes to settle would
    // not help once the limit is reached.
    if (!board->CanAddMoreTubes()) {
      Debug::LogWarning("Cannot use AddTube booster - reached maximum limit ({0}) for this level",
                        board->MaxAddTubePerLevel());
      Toast("Maximum Add Tube limit reached for this level!", kYellow);
      Debug::Log("UIBoosterButton: Add tube limit reached - Toast shown");
      return;
    }
    if (!board->IsAddTubeAvailable()) {
      Debug::LogWarning("Cannot use AddTube booster - tubes are not ready for add tube operation");
      Toast("Cannot add tube while tubes are active!", kYellow);
      Debug::Log("UIBoosterButton: Tubes not ready for add tube - Toast shown");
      return;
    }
  }
  if (BoosterManager* bm = gm ? gm->GetBoosterManager() : nullptr) {
    if (!bm->UseBooster(boosterType)) {
      Debug::LogWarning("Failed to use booster {0}", BoosterTypeName(boosterType));
      return;
    }
    // The manager has already changed its count, so it is copied here and not reduced again. This
    // comes before the event so that listeners read the new currentCount.
    RefreshFromBoosterManager();
    StartPulse();
    OnBoosterUsed.Invoke(this);
    Debug::Log("Booster {0} used successfully! Remaining count: {1}", BoosterTypeName(boosterType), currentCount);
    return;
  }
  // Reached only without a booster manager. OnButtonClick calls this method only while the count
  // is above 0, so a press cannot take it below zero.
  currentCount -= 1;
  UpdateUI();
  StartPulse();
  OnBoosterUsed.Invoke(this);
  Debug::Log("Booster used (fallback)! Remaining count: {0}", currentCount);
}

void UIBoosterButton::PurchaseWithCoins() {
  Debug::Log("Show coin purchase option for {0}", BoosterTypeName(boosterType));
  GameManager* gm = gameOf(*this);
  if (BoosterManager* bm = gm ? gm->GetBoosterManager() : nullptr) {
    if (bm->PurchaseBoosterWithCoins(boosterType)) {
      RefreshFromBoosterManager();
      StartPulse();
      OnBoosterPurchased.Invoke(this);
      Debug::Log("Booster {0} purchased with coins successfully!", BoosterTypeName(boosterType));
    } else {
      Debug::LogWarning("Failed to purchase booster {0} with coins", BoosterTypeName(boosterType));
      Toast("Not enough coins to purchase booster!", kRed);
    }
    return;
  }
  Debug::Log("Purchasing booster with coins");
  // Refills to maxCount and does not stack: with maxCount 3, both 0 and 1 become 3.
  currentCount = std::min(currentCount + maxCount, maxCount);
  UpdateUI();
  OnBoosterPurchased.Invoke(this);
  StartPulse();
}

void UIBoosterButton::WatchAds() {
  auto* ads = Ads::AdsControl::Instance();
  // Ends quietly when no rewarded ad can be shown, leaving count and look as they were.
  if (!ads || !ads->rewardedAd || !ads->rewardedAd->CanShowAd()) return;
  // The reward arrives through a callback, possibly after the button is gone, so the callback
  // holds a Ref and tests it.
  Engine::Ref<UIBoosterButton> self(this);
  ads->ShowRewardAd([self](std::optional<Platform::Ads::Reward> reward) {
    if (auto* b = self.get()) b->EarnReward(reward);
  });
}

// The reward's own content is not used: what is granted depends on boosterType, through the
// booster manager or, without one, by the local refill.
void UIBoosterButton::EarnReward(std::optional<Platform::Ads::Reward> /*reward*/) {
  Debug::Log("Show ads purchase option for {0}", BoosterTypeName(boosterType));
  GameManager* gm = gameOf(*this);
  if (BoosterManager* bm = gm ? gm->GetBoosterManager() : nullptr) {
    if (bm->PurchaseBoosterWithAds(boosterType)) {
      RefreshFromBoosterManager();
      StartPulse();
      OnBoosterPurchased.Invoke(this);
      Debug::Log("Booster {0} purchased with ads successfully!", BoosterTypeName(boosterType));
    } else {
      Debug::LogWarning("Failed to purchase booster {0} with ads", BoosterTypeName(boosterType));
      Toast("Cannot purchase booster at this time!", kRed);
    }
    return;
  }
  Debug::Log("Purchasing booster with ads");
  currentCount = std::min(currentCount + maxCount, maxCount);
  UpdateUI();
  OnBoosterPurchased.Invoke(this);
  StartPulse();
}

void UIBoosterButton::StartPulse() {
  // Pulse takes the current scale as its resting size. A second pulse started midway would take an
  // enlarged scale for it, say 1.2 in place of 1, and leave the button grown, so overlapping
  // requests are dropped. An object that is inactive in the hierarchy gets no pulse either.
  if (isAnimating || !gameObject().activeInHierarchy()) return;
  StartCoroutine(Pulse());
}

Engine::Routine UIBoosterButton::Pulse() {
  isAnimating = true;
  Engine::Vector3 rest = transform().localScale;
  // Growing and shrinking take half of pulseDuration each, and the waits match the tweens, so
  // isAnimating clears about when the button is back at rest.
  float half = pulseDuration * 0.5f;
  Engine::DOScale(transform(), rest * pulseScale, half)->SetEase(Engine::Ease::OutQuad);
  co_await Engine::WaitForSeconds(half);
  Engine::DOScale(transform(), rest, half)->SetEase(Engine::Ease::InQuad);
  co_await Engine::WaitForSeconds(half);
  isAnimating = false;
}

}  // namespace Korvane::Managers
