#pragma once
// The desktop stand-in: there is no ad network on a desktop, so every load answers "no fill"
// and initialisation reports not ready. Callbacks are posted to the main-thread queue.

#include <memory>

#include "platform/ads/AdsSdk.h"
#include "platform/ads/MainThreadQueue.h"

namespace Platform::Ads {

class DesktopAdsSdk : public AdsSdk {
 public:
  explicit DesktopAdsSdk(std::shared_ptr<MainThreadQueue> queue) : queue_(std::move(queue)) {}
  void Initialize(std::function<void(InitializationStatus)> onComplete) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  void LoadInterstitial(const std::string& adUnitId, const AdRequest& request, InterstitialLoaded done) override;
  void LoadRewarded(const std::string& adUnitId, const AdRequest& request, RewardedLoaded done) override;
  void RunOnMainThread(std::function<void()> work) override { queue_->Post(std::move(work)); }

 private:
  std::shared_ptr<MainThreadQueue> queue_;
};

}  // namespace Platform::Ads
