/*
 * Keeps each banner, load request and initialisation callback it is given in public fields and
 * answers none of them by itself. A test lets the game make its request, then finds the matching
 * entry and invokes its callback, or raises an event on the fake ad. Created ads are shared
 * pointers, so the test and the game look at the same object.
 */
#pragma once
// Test double of the ads SDK: records what the game asks for and lets a test deliver every
// load completion and event by hand, on the thread and at the moment it chooses.

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdsSdk.h"
#include "platform/ads/MainThreadQueue.h"

namespace Platform::Ads {

// A new banner counts as visible while shows is still 0, so a test can tell an early Hide from no
// call at all. Destroy leaves visible as it was.
class FakeBanner : public BannerView {
 public:
  void LoadAd(const AdRequest&) override { ++loads; }
  void Show() override { visible = true; ++shows; }
  void Hide() override { visible = false; ++hides; }
  void Destroy() override { destroyed = true; }
  std::string GetResponseInfo() const override { return responseInfo; }
  std::string adUnitId;
  AdSize size;
  AdPosition position = AdPosition::Bottom;
  std::string responseInfo;
  int loads = 0, shows = 0, hides = 0;
  bool visible = true;
  bool destroyed = false;
};

class FakeInterstitial : public InterstitialAd {
 public:
  bool CanShowAd() const override { return canShow && !destroyed; }
  // Only counts the call: it neither consults CanShowAd nor raises opened or closed events, which
  // the test must invoke itself.
  void Show() override { ++shows; }
  void Destroy() override { destroyed = true; }
  std::string GetResponseInfo() const override { return responseInfo; }
  bool canShow = true;
  bool destroyed = false;
  int shows = 0;
  std::string responseInfo;
};

class FakeRewarded : public RewardedAd {
 public:
  bool CanShowAd() const override { return canShow && !destroyed; }
  void Show(std::function<void(Reward)> onReward) override {
    ++shows;
    // No reward is given here. The test grants one by calling lastRewardHandler; a second Show
    // replaces the handler of the first.
    lastRewardHandler = std::move(onReward);
  }
  void Destroy() override { destroyed = true; }
  std::string GetResponseInfo() const override { return responseInfo; }
  bool canShow = true;
  bool destroyed = false;
  int shows = 0;
  std::string responseInfo;
  std::function<void(Reward)> lastRewardHandler;
};

class FakeAdsSdk : public AdsSdk {
 public:
  struct InterstitialLoad {
    std::string adUnitId;
    InterstitialLoaded done;
  };
  struct RewardedLoad {
    std::string adUnitId;
    RewardedLoaded done;
  };

  void Initialize(std::function<void(InitializationStatus)> onComplete) override {
    ++initializeCalls;
    initComplete = std::move(onComplete);
  }
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override {
    auto b = std::make_shared<FakeBanner>();
    b->adUnitId = adUnitId;
    b->size = size;
    b->position = position;
    banners.push_back(b);
    return b;
  }
  void LoadInterstitial(const std::string& adUnitId, const AdRequest&, InterstitialLoaded done) override {
    // Entries stay in request order and are not removed when answered. To fail a load, a test
    // calls its done with a null ad and an error.
    interstitialLoads.push_back({adUnitId, std::move(done)});
  }
  void LoadRewarded(const std::string& adUnitId, const AdRequest&, RewardedLoaded done) override {
    rewardedLoads.push_back({adUnitId, std::move(done)});
  }
  // The work waits until the test calls mainThread.Drain(), whereas the Fill methods call the load
  // completion directly on the test's thread.
  void RunOnMainThread(std::function<void()> work) override { mainThread.Post(std::move(work)); }

  // Answers the newest interstitial load with a fresh ad; returns it.
  std::shared_ptr<FakeInterstitial> FillInterstitial(const std::string& responseInfo = "fake response") {
    auto ad = std::make_shared<FakeInterstitial>();
    ad->responseInfo = responseInfo;
    // Needs at least one recorded load, as back() has no meaning on an empty list. The completion
    // has already run when the ad is returned.
    interstitialLoads.back().done(ad, std::nullopt);
    return ad;
  }
  std::shared_ptr<FakeRewarded> FillRewarded(const std::string& responseInfo = "fake response") {
    auto ad = std::make_shared<FakeRewarded>();
    ad->responseInfo = responseInfo;
    rewardedLoads.back().done(ad, std::nullopt);
    return ad;
  }

  std::function<void(InitializationStatus)> initComplete;
  int initializeCalls = 0;
  std::vector<std::shared_ptr<FakeBanner>> banners;
  std::vector<InterstitialLoad> interstitialLoads;
  std::vector<RewardedLoad> rewardedLoads;
  MainThreadQueue mainThread;
};

}  // namespace Platform::Ads
