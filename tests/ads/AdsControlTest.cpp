/*
 * Drives the ads controller in a test world against a fake SDK, where loads sit in lists until a
 * test fills them or calls their `done`, and ad events fire when a test invokes them. A test makes
 * the controller, runs one frame so its start-up code writes `removeAds`, then reports
 * initialisation and drains the fake's main thread, which is when the first loads appear. Results
 * are read back from the fake's records, the saved preferences and the captured log. Banner and
 * interstitial tests depend on that order, because the first frame turns ads off.
 */
#include "ads/AdsControl.h"

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Prefs.h"
#include "platform/ads/FakeAdsSdk.h"

using namespace Engine;
using Korvane::Ads::AdsControl;
using namespace Platform::Ads;

namespace {
class AdsControlTest : public ::testing::Test {
 protected:
  // The fake and the unit ids are assigned before any frame runs, so the first Frames() call
  // already finds them. The caller decides when that frame comes, which lets a test look at the
  // preferences before it.
  AdsControl& MakeController(const std::string& name = "AdsControl") {
    World::BuildScope scope(world);
    auto& c = world.CreateGameObject(name).AddComponent<AdsControl>();
    c.sdk = sdk;
    c.Android_Banner_Key = "banner-unit";
    c.Android_Interestital_Key = "interstitial-unit";
    c.Android_RW_Key = "rewarded-unit";
    return c;
  }
  // Start writes remove-ads; clear it again, then let the SDK finish its initialisation.
  AdsControl& InitialisedWithAds() {
    AdsControl& c = MakeController();
    world.Frames(1);
    // This has to come after the frame that writes the key and before initialisation. With the key
    // left at 1, the drain below would request the rewarded ad alone, with no banner or
    // interstitial.
    Prefs::DeleteKey("removeAds");
    c.HandleInitCompleteAction({true});
    sdk->mainThread.Drain();
    return c;
  }

  TestWorld world;
  std::shared_ptr<FakeAdsSdk> sdk = std::make_shared<FakeAdsSdk>();
  LogCapture log;
};
}  // namespace

TEST_F(AdsControlTest, FreshInstallWritesRemoveAdsAndNeverShowsAnInterstitial) {
  AdsControl& c = MakeController();
  EXPECT_FALSE(Prefs::HasKey("removeAds"));
  world.Frames(1);
  EXPECT_EQ(Prefs::GetInt("removeAds"), 1);
  EXPECT_TRUE(c.IsRemoveAds());
  for (int i = 0; i < 3; ++i) c.ShowInterstital();
  // Three requests would be enough to reach a show if ads were on. The missing key proves that the
  // calls return before they count anything, rather than counting and then declining.
  EXPECT_FALSE(Prefs::HasKey("ShowAds"));
  EXPECT_EQ(sdk->initializeCalls, 0);  // nothing starts the SDK
  EXPECT_TRUE(sdk->banners.empty());
}

TEST_F(AdsControlTest, InitialisationWithAdsRemovedLoadsOnlyTheRewardedAd) {
  AdsControl& c = MakeController();
  world.Frames(1);
  c.HandleInitCompleteAction({true});
  EXPECT_TRUE(log.Contains("Initialization complete."));
  EXPECT_TRUE(sdk->rewardedLoads.empty());  // not before the main thread runs it
  sdk->mainThread.Drain();
  EXPECT_TRUE(sdk->banners.empty());
  EXPECT_TRUE(sdk->interstitialLoads.empty());
  ASSERT_EQ(sdk->rewardedLoads.size(), 1u);
  EXPECT_EQ(sdk->rewardedLoads[0].adUnitId, "rewarded-unit");
}

TEST_F(AdsControlTest, EveryThirdRequestShowsTheInterstitial) {
  AdsControl& c = InitialisedWithAds();
  // The drain in the helper made this one request; FillInterstitial completes it and hands back
  // the ad, so the test can count its shows.
  ASSERT_EQ(sdk->interstitialLoads.size(), 1u);
  auto ad = sdk->FillInterstitial("resp-1");
  EXPECT_TRUE(log.Contains("Interstitial ad loaded with response : resp-1"));
  std::vector<int> counters;
  for (int i = 0; i < 3; ++i) {
    c.ShowInterstital();
    counters.push_back(Prefs::GetInt("ShowAds"));
  }
  // The counter goes 1, 2, and on the third request back to 0 as the ad is shown. It is saved in
  // the preferences, not just held in the controller.
  EXPECT_EQ(counters, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(ad->shows, 1);
  // A third request that finds nothing ready is spent all the same.
  ad->canShow = false;
  for (int i = 0; i < 3; ++i) c.ShowInterstital();
  EXPECT_EQ(ad->shows, 1);
  EXPECT_EQ(Prefs::GetInt("ShowAds"), 0);
}

TEST_F(AdsControlTest, BannerIsCreatedAtTheBottomAndHiddenOnceLoaded) {
  InitialisedWithAds();
  ASSERT_EQ(sdk->banners.size(), 1u);
  auto banner = sdk->banners[0];
  EXPECT_EQ(banner->adUnitId, "banner-unit");
  EXPECT_EQ(banner->position, AdPosition::Bottom);
  EXPECT_EQ(banner->loads, 1);
  // Set before the event fires, since the handler's log line has to carry this text.
  banner->responseInfo = "banner-resp";
  banner->OnBannerAdLoaded.Invoke();
  EXPECT_TRUE(log.Contains("Banner view loaded an ad with response : banner-resp"));
  EXPECT_TRUE(log.Contains("Hiding banner view."));
  EXPECT_FALSE(banner->visible);
  banner->OnBannerAdLoadFailed.Invoke(AdError{"no network"});
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Banner view failed to load an ad with error : no network"));
}

TEST_F(AdsControlTest, LoadCompletionsCoverErrorsAndTheNullCase) {
  InitialisedWithAds();
  sdk->interstitialLoads.back().done(nullptr, AdError{"timeout"});
  // The same load is completed a second time, now with neither ad nor error, to reach the other
  // failure branch. The fake leaves finished requests in its list, so back() is still the same
  // entry.
  sdk->interstitialLoads.back().done(nullptr, std::nullopt);
  sdk->rewardedLoads.back().done(nullptr, AdError{"no fill"});
  sdk->rewardedLoads.back().done(nullptr, std::nullopt);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Interstitial ad failed to load an ad with error : timeout"));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error,
                             "Unexpected error: Interstitial load event fired with null ad and null error."));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Rewarded ad failed to load an ad with error : no fill"));
  EXPECT_TRUE(
      log.ContainsAt(LogLevel::Error, "Unexpected error: Rewarded load event fired with null ad and null error."));
  // A failed load is not retried.
  EXPECT_EQ(sdk->interstitialLoads.size(), 1u);
}

TEST_F(AdsControlTest, EventsAreLoggedAndAClosedAdIsReplaced) {
  AdsControl& c = InitialisedWithAds();
  auto inter = sdk->FillInterstitial();
  inter->OnAdPaid.Invoke(AdValue{1500, "USD"});
  inter->OnAdImpressionRecorded.Invoke();
  inter->OnAdFullScreenContentFailed.Invoke(AdError{"bad state"});
  EXPECT_TRUE(log.Contains("Interstitial ad paid 1500 USD."));
  EXPECT_TRUE(log.Contains("Interstitial ad recorded an impression."));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Interstitial ad failed to open full screen content with error : bad state"));
  // Closing destroys the shown ad, drops the controller's pointer to it and asks for a new one, so
  // the load count goes from 1 at initialisation to 2.
  inter->OnAdFullScreenContentClosed.Invoke();
  EXPECT_TRUE(inter->destroyed);
  EXPECT_EQ(c.interstitialAd, nullptr);
  EXPECT_EQ(sdk->interstitialLoads.size(), 2u);

  // Availability needs both a filled ad and one that says it can show: false with only a pending
  // load, true once filled, false again when `canShow` is cleared.
  EXPECT_FALSE(c.IsRewardedVideoAvailable());
  auto rewarded = sdk->FillRewarded();
  EXPECT_TRUE(c.IsRewardedVideoAvailable());
  rewarded->canShow = false;
  EXPECT_FALSE(c.IsRewardedVideoAvailable());
  rewarded->OnAdClicked.Invoke();
  EXPECT_TRUE(log.Contains("Rewarded ad was clicked."));
  rewarded->OnAdFullScreenContentClosed.Invoke();
  EXPECT_EQ(sdk->rewardedLoads.size(), 2u);
}

TEST_F(AdsControlTest, RewardIsGrantedAtOnceWithoutAnAd) {
  AdsControl& c = MakeController();
  world.Frames(1);
  int calls = 0;
  bool hadValue = true;
  // Initialisation never ran here, so no rewarded ad exists. The handler is called before
  // ShowRewardAd returns, with an empty reward; `hadValue` starts true so that a handler that was
  // never called can't pass for an empty one.
  c.ShowRewardAd([&](std::optional<Reward> r) {
    ++calls;
    hadValue = r.has_value();
  });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(hadValue);
  c.ShowRewardAd(nullptr);  // no handler: nothing happens
  EXPECT_FALSE(c.IsRewardedVideoAvailable());
}

TEST_F(AdsControlTest, OnlyOneControllerSurvives) {
  // Two made together: the first to wake sees two and leaves; the second then stays.
  AdsControl* first = nullptr;
  AdsControl* second = nullptr;
  {
    // Both components are created inside one scope and before any frame, so each is already there
    // when the duplicate check runs.
    World::BuildScope scope(world);
    first = &world.CreateGameObject("A").AddComponent<AdsControl>();
    second = &world.CreateGameObject("B").AddComponent<AdsControl>();
  }
  // Ref reads as null once its component is destroyed, so it can be tested after the frame; the
  // raw pointers could not be.
  Ref<AdsControl> a(first), b(second);
  world.Frames(1);
  // Checks that exactly one is left without fixing which, so the rest of the test works through
  // `survivor`.
  EXPECT_EQ(static_cast<int>(a.get() != nullptr) + static_cast<int>(b.get() != nullptr), 1);
  AdsControl* survivor = a ? a.get() : b.get();
  EXPECT_EQ(AdsControl::Instance(), survivor);

  // A later one removes itself and leaves the instance alone.
  Ref<AdsControl> late(&MakeController("late"));
  world.Frames(1);
  EXPECT_FALSE(late);
  EXPECT_EQ(AdsControl::Instance(), survivor);
  EXPECT_TRUE(survivor->gameObject().dontDestroyOnLoad);
}
