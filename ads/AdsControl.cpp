/*
 * Runs a single surviving ads controller and moves three kinds of ad through load, show and
 * teardown. Each load first destroys the object it replaces, then asks the SDK for a new one,
 * hooks its events and keeps those subscriptions in a list of its own for that kind. Interstitial
 * and rewarded ads arrive later in a callback with either an ad or an error, and closing one
 * requests the next. The saved "removeAds" value, read when the initialisation job runs, decides
 * whether a banner and an interstitial are requested at all.
 */
#include "ads/AdsControl.h"

#include "engine/Debug.h"
#include "engine/Prefs.h"
#include "engine/World.h"

namespace Korvane::Ads {

using Engine::Debug;
using Engine::Prefs;
namespace SDK = Platform::Ads;

void AdsControl::Awake() {
  // More than one controller present: this one leaves. One that is already on its way out
  // does not count, so two controllers made together leave exactly one behind.
  int present = 0;
  // The search finds this controller too, hence a limit of one. With two made together, the first
  // to wake counts 2 and asks to be destroyed; the second then counts 1 and becomes the instance.
  for (AdsControl* c : Engine::FindObjectsOfType<AdsControl>())
    if (!c->gameObject().destroyRequested()) ++present;
  if (present > 1) {
    Engine::Destroy(gameObject());
    return;
  }
  instance = Engine::Ref<AdsControl>(this);
  // The flag goes on the root object, so a controller nested under others is kept by way of its
  // topmost parent.
  transform().root()->gameObject().dontDestroyOnLoad = true;
}

void AdsControl::Start() { RemoveAds(); }

void AdsControl::HandleInitCompleteAction(SDK::InitializationStatus) {
  Debug::Log("Initialization complete.");
  if (!sdk) return;
  // The job is queued, and the controller can be destroyed before it runs, so the lambda carries a
  // Ref and tests it instead of using a bare pointer.
  Engine::Ref<AdsControl> self(this);
  sdk->RunOnMainThread([self] {
    if (!self) return;
    // Read inside the job, so the value at run time counts. The rewarded ad is outside this test
    // because it loads either way.
    if (!self->IsRemoveAds()) {
      self->LoadBannerAd();
      self->LoadInterstitialAd();
    }
    self->LoadRewardAd();
  });
}

// Hooks the events whose handling is the same for each kind of ad. The label is copied into each
// handler, and the subscriptions join the caller's list, so one clear drops them together with
// that ad's own. The closed event is left to the callers because they react to it differently.
void AdsControl::AttachCommon(SDK::AdEvents& ad, const std::string& what, std::vector<Engine::Subscription>& into) {
  into.push_back(ad.OnAdPaid.Subscribe([what](SDK::AdValue v) {
    Debug::Log("{0} paid {1} {2}.", what, v.value, v.currencyCode);
  }));
  into.push_back(ad.OnAdImpressionRecorded.Subscribe([what] { Debug::Log("{0} recorded an impression.", what); }));
  into.push_back(ad.OnAdClicked.Subscribe([what] { Debug::Log("{0} was clicked.", what); }));
  into.push_back(
      ad.OnAdFullScreenContentOpened.Subscribe([what] { Debug::Log("{0} full screen content opened.", what); }));
}

void AdsControl::CreateBannerView() {
  if (!sdk) return;
  DestroyBannerAd();
  bannerView = sdk->CreateBanner(Android_Banner_Key, SDK::AdSize::Banner(), SDK::AdPosition::Bottom);
  if (!bannerView) return;
  SDK::BannerView& b = *bannerView;
  bannerSubs_.push_back(b.OnBannerAdLoaded.Subscribe([this] {
    Debug::Log("Banner view loaded an ad with response : {0}", bannerView ? bannerView->GetResponseInfo() : "");
    // A loaded banner is hidden at once and stays out of sight until ShowBannerAd is called.
    HideBannerAd();
  }));
  bannerSubs_.push_back(b.OnBannerAdLoadFailed.Subscribe([](SDK::AdError e) {
    Debug::LogError("Banner view failed to load an ad with error : {0}", e.message);
  }));
  AttachCommon(b, "Banner view", bannerSubs_);
  bannerSubs_.push_back(
      b.OnAdFullScreenContentClosed.Subscribe([] { Debug::Log("Banner view full screen content closed."); }));
}

void AdsControl::LoadBannerAd() {
  if (!bannerView) CreateBannerView();
  // Tested again because CreateBannerView leaves the pointer null without an SDK or when no view
  // is made.
  if (bannerView) bannerView->LoadAd(SDK::AdRequest{});
}

void AdsControl::ShowBannerAd() {
  if (!bannerView) return;
  Debug::Log("Showing banner view.");
  bannerView->Show();
}

void AdsControl::HideBannerAd() {
  if (!bannerView) return;
  Debug::Log("Hiding banner view.");
  bannerView->Hide();
}

void AdsControl::DestroyBannerAd() {
  if (!bannerView) return;
  Debug::Log("Destroying banner view.");
  // Subscriptions go before the view they were made on, and the pointer last, since a null pointer
  // is how the other banner methods know there is nothing to act on.
  bannerSubs_.clear();
  bannerView->Destroy();
  bannerView.reset();
}

void AdsControl::LoadInterstitialAd() {
  // The old ad goes even when no SDK is set. Until the callback delivers a new one, the show
  // methods find nothing ready.
  DestroyInterstitialAd();
  Debug::Log("Loading interstitial ad.");
  if (!sdk) return;
  Engine::Ref<AdsControl> self(this);
  sdk->LoadInterstitial(Android_Interestital_Key, SDK::AdRequest{},
                        [self](std::shared_ptr<SDK::InterstitialAd> ad, std::optional<SDK::AdError> error) {
                          if (self) self->OnInterstitialLoaded(std::move(ad), std::move(error));
                        });
}

void AdsControl::OnInterstitialLoaded(std::shared_ptr<SDK::InterstitialAd> ad, std::optional<SDK::AdError> error) {
  // A failed load stores nothing and schedules no retry; another ad comes only from a further call
  // to LoadInterstitialAd.
  if (error) {
    Debug::LogError("Interstitial ad failed to load an ad with error : {0}", error->message);
    return;
  }
  if (!ad) {
    Debug::LogError("Unexpected error: Interstitial load event fired with null ad and null error.");
    return;
  }
  Debug::Log("Interstitial ad loaded with response : {0}", ad->GetResponseInfo());
  interstitialAd = std::move(ad);
  SDK::InterstitialAd& a = *interstitialAd;
  AttachCommon(a, "Interstitial ad", interstitialSubs_);
  interstitialSubs_.push_back(a.OnAdFullScreenContentClosed.Subscribe([this] {
    Debug::Log("Interstitial ad full screen content closed.");
    LoadInterstitialAd();
  }));
  interstitialSubs_.push_back(a.OnAdFullScreenContentFailed.Subscribe([](SDK::AdError e) {
    Debug::LogError("Interstitial ad failed to open full screen content with error : {0}", e.message);
  }));
}

void AdsControl::DestroyInterstitialAd() {
  if (!interstitialAd) return;
  Debug::Log("Destroying interstitial ad.");
  interstitialSubs_.clear();
  interstitialAd->Destroy();
  interstitialAd.reset();
}

void AdsControl::ShowInterstitialAd() {
  if (interstitialAd && interstitialAd->CanShowAd()) {
    Debug::Log("Showing interstitial ad.");
    interstitialAd->Show();
  } else {
    Debug::LogError("Interstitial ad is not ready yet.");
  }
}

void AdsControl::ShowInterstital() {
  if (IsRemoveAds()) return;
  // The count lives in the prefs, so it carries over between sessions. From 0, the first request
  // stores 1, the second stores 2, and the third finds 2, resets to 0 and tries to show.
  int c = Prefs::GetInt("ShowAds", 0);
  if (c <= 1) {
    Prefs::SetInt("ShowAds", c + 1);
    return;
  }
  Prefs::SetInt("ShowAds", 0);
  // A request that finds no ready interstitial is spent all the same.
  if (interstitialAd && interstitialAd->CanShowAd()) interstitialAd->Show();
}

void AdsControl::LoadRewardAd() {
  DestroyRewardAd();
  Debug::Log("Loading rewarded ad.");
  if (!sdk) return;
  Engine::Ref<AdsControl> self(this);
  sdk->LoadRewarded(Android_RW_Key, SDK::AdRequest{},
                    [self](std::shared_ptr<SDK::RewardedAd> ad, std::optional<SDK::AdError> error) {
                      if (self) self->OnRewardedLoaded(std::move(ad), std::move(error));
                    });
}

void AdsControl::OnRewardedLoaded(std::shared_ptr<SDK::RewardedAd> ad, std::optional<SDK::AdError> error) {
  if (error) {
    Debug::LogError("Rewarded ad failed to load an ad with error : {0}", error->message);
    return;
  }
  if (!ad) {
    Debug::LogError("Unexpected error: Rewarded load event fired with null ad and null error.");
    return;
  }
  Debug::Log("Rewarded ad loaded with response : {0}", ad->GetResponseInfo());
  rewardedAd = std::move(ad);
  SDK::RewardedAd& a = *rewardedAd;
  AttachCommon(a, "Rewarded ad", rewardedSubs_);
  rewardedSubs_.push_back(a.OnAdFullScreenContentClosed.Subscribe([this] {
    Debug::Log("Rewarded ad full screen content closed.");
    LoadRewardAd();
  }));
  rewardedSubs_.push_back(a.OnAdFullScreenContentFailed.Subscribe([](SDK::AdError e) {
    Debug::LogError("Rewarded ad failed to open full screen content with error : {0}", e.message);
  }));
}

void AdsControl::DestroyRewardAd() {
  if (!rewardedAd) return;
  Debug::Log("Destroying rewarded ad.");
  rewardedSubs_.clear();
  rewardedAd->Destroy();
  rewardedAd.reset();
}

void AdsControl::ShowRewardAd(const std::function<void(std::optional<SDK::Reward>)>& onReward) {
  if (onReward) onReward(std::nullopt);
}

bool AdsControl::IsRewardedVideoAvailable() const { return rewardedAd && rewardedAd->CanShowAd(); }

void AdsControl::RemoveAds() {
  // Stored before the banner goes, so an initialisation job that runs later already reads 1.
  Prefs::SetInt("removeAds", 1);
  HideBannerAd();
  DestroyBannerAd();
}

// A missing key means ads are still on, as does a stored value other than 1.
bool AdsControl::IsRemoveAds() const { return Prefs::HasKey("removeAds") && Prefs::GetInt("removeAds") == 1; }

}  // namespace Korvane::Ads
