/*
 * Answers ad requests without any network: each load posts a failure to the shared queue instead
 * of calling back directly, so the caller's handler runs when the queue is drained, not inside the
 * load call.
 */
#include "platform/ads/DesktopAdsSdk.h"

namespace Platform::Ads {

namespace {
const AdError kNoFill{"No fill: ads are not served on desktop"};

class DesktopBanner : public BannerView {
 public:
  explicit DesktopBanner(std::shared_ptr<MainThreadQueue> q) : queue_(std::move(q)) {}
  void LoadAd(const AdRequest&) override {
    // The queued task holds a raw this and may run after the banner is gone. Destroy and the
    // banner's own destruction both release alive_, so lock() then yields null and this is not
    // touched.
    std::weak_ptr<bool> alive = alive_;
    queue_->Post([this, alive] {
      if (alive.lock()) OnBannerAdLoadFailed.Invoke(kNoFill);
    });
  }
  void Show() override {}
  void Hide() override {}
  void Destroy() override { alive_.reset(); }
  std::string GetResponseInfo() const override { return {}; }

 private:
  std::shared_ptr<MainThreadQueue> queue_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
}  // namespace

void DesktopAdsSdk::Initialize(std::function<void(InitializationStatus)> onComplete) {
  queue_->Post([onComplete] { onComplete(InitializationStatus{false}); });
}

std::shared_ptr<BannerView> DesktopAdsSdk::CreateBanner(const std::string&, AdSize, AdPosition) {
  return std::make_shared<DesktopBanner>(queue_);
}

void DesktopAdsSdk::LoadInterstitial(const std::string&, const AdRequest&, InterstitialLoaded done) {
  queue_->Post([done] { done(nullptr, kNoFill); });
}

void DesktopAdsSdk::LoadRewarded(const std::string&, const AdRequest&, RewardedLoaded done) {
  queue_->Post([done] { done(nullptr, kNoFill); });
}

}  // namespace Platform::Ads
