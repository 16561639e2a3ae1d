#pragma once
// The surface of a mobile advertising SDK that the game's ads controller drives: banner,
// interstitial and rewarded formats, their load completions and events, and a main-thread
// executor for the SDK's own callbacks. DesktopAdsSdk stands in on desktop and never fills;
// FakeAdsSdk lets tests deliver every completion and event.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Event.h"

namespace Platform::Ads {

struct AdError {
  std::string message;
};

// A paid event's value, in the SDK's micro units, and its currency code.
struct AdValue {
  int64_t value = 0;
  std::string currencyCode;
};

struct Reward {
  std::string type;
  double amount = 0;
};

struct AdRequest {};

struct AdSize {
  int width = 320;
  int height = 50;
  static AdSize Banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom };

struct InitializationStatus {
  bool ready = false;
};

// Events every format raises.
class AdEvents {
 public:
  Engine::Event<AdValue> OnAdPaid;
  Engine::Event<> OnAdImpressionRecorded;
  Engine::Event<> OnAdClicked;
  Engine::Event<> OnAdFullScreenContentOpened;
  Engine::Event<> OnAdFullScreenContentClosed;
};

class BannerView : public AdEvents {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual std::string GetResponseInfo() const = 0;
  Engine::Event<> OnBannerAdLoaded;
  Engine::Event<AdError> OnBannerAdLoadFailed;
};

class FullScreenAd : public AdEvents {
 public:
  virtual ~FullScreenAd() = default;
  virtual bool CanShowAd() const = 0;
  virtual void Destroy() = 0;
  // Empty when the SDK gives no response information.
  virtual std::string GetResponseInfo() const = 0;
  Engine::Event<AdError> OnAdFullScreenContentFailed;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
 public:
  virtual void Show(std::function<void(Reward)> onUserEarnedReward) = 0;
};

using InterstitialLoaded = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
using RewardedLoaded = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;

class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  virtual void Initialize(std::function<void(InitializationStatus)> onComplete) = 0;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  virtual void LoadInterstitial(const std::string& adUnitId, const AdRequest& request, InterstitialLoaded done) = 0;
  virtual void LoadRewarded(const std::string& adUnitId, const AdRequest& request, RewardedLoaded done) = 0;
  // The SDK's main-thread executor: runs `work` on the game's main thread.
  virtual void RunOnMainThread(std::function<void()> work) = 0;
};

}  // namespace Platform::Ads
