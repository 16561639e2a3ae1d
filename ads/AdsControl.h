#pragma once
// The one scene object that drives the ads SDK: a bottom banner, an interstitial between
// levels (only every third request gets through), and a rewarded ad, with a persisted
// remove-ads switch. The switch is turned on at every start, so no banner or interstitial is
// ever loaded and a rewarded request grants its reward at once; the load, show and event
// handling below is what runs once the SDK reports that it is initialised.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "platform/ads/AdsSdk.h"

namespace Korvane::Ads {

class AdsControl : public Engine::Component {
 public:
  static AdsControl* Instance() { return instance.get(); }

  // Ad-unit identifiers, set per deployment by the scene.
  std::string Android_Banner_Key;
  std::string Android_Interestital_Key;
  std::string Android_RW_Key;

  // The SDK the scene hands in; without one nothing is created or loaded.
  std::shared_ptr<Platform::Ads::AdsSdk> sdk;

  std::shared_ptr<Platform::Ads::BannerView> bannerView;
  std::shared_ptr<Platform::Ads::InterstitialAd> interstitialAd;
  std::shared_ptr<Platform::Ads::RewardedAd> rewardedAd;

  void Awake() override;
  void Start() override;

  void HandleInitCompleteAction(Platform::Ads::InitializationStatus status);

  void CreateBannerView();
  void LoadBannerAd();
  void ShowBannerAd();
  void HideBannerAd();
  void DestroyBannerAd();

  void LoadInterstitialAd();
  void DestroyInterstitialAd();
  void ShowInterstitialAd();
  // The rationed request of the win screen.
  void ShowInterstital();

  void LoadRewardAd();
  void DestroyRewardAd();
  // Calls `onReward` at once, with no reward value; no ad is shown.
  void ShowRewardAd(const std::function<void(std::optional<Platform::Ads::Reward>)>& onReward);
  bool IsRewardedVideoAvailable() const;

  void RemoveAds();
  bool IsRemoveAds() const;

 private:
  static inline Engine::Ref<AdsControl> instance;
  void OnInterstitialLoaded(std::shared_ptr<Platform::Ads::InterstitialAd> ad,
                            std::optional<Platform::Ads::AdError> error);
  void OnRewardedLoaded(std::shared_ptr<Platform::Ads::RewardedAd> ad, std::optional<Platform::Ads::AdError> error);
  void AttachCommon(Platform::Ads::AdEvents& ad, const std::string& what, std::vector<Engine::Subscription>& into);

  std::vector<Engine::Subscription> bannerSubs_, interstitialSubs_, rewardedSubs_;
};

}  // namespace Korvane::Ads
