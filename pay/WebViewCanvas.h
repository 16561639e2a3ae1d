#pragma once
// The web checkout: shows a hosted checkout page in the in-app web view, runs the order's
// scripts on the pages they are meant for, watches the address about once a second until it
// reaches one of the order's end fragments, and then confirms the order (a payment-centre
// query, or the backend's web checkout commit). Closing the panel by hand confirms too, so a
// payment finished on the page is never lost; only the first confirmation of a checkout counts.
//
// A player sees the web view. Without one (no display, no helper) the page opens in the
// system browser and the order is queried when the player comes back to the game. In the
// developer mode the desktop "Editor" view is shown instead, to commit an order by hand.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "net/ChargeMallResponse.h"
#include "pay/WebViewParams.h"
#include "platform/webview/WebView.h"
#include "ui/InstanceMonoBase.h"
#include "ui/IntervalTime.h"
#include "ui/UIPanel.h"

namespace NetWorkPayC {

class WebViewCanvas : public Korvane::Utils::InstanceMonoBase<WebViewCanvas> {
 public:
  using Commodity = NetWork::ChargeMallResponse::Commodity;

  static constexpr const char* FailedNotice = "<color=#00FFDFFF>Failed</color>";
  static constexpr const char* DelayedEntry = "setTimeout(all,1000);";
  static constexpr const char* DirectEntry = "all();";
  static constexpr const char* ConfirmingDesc = "Checking your payment...";
  // What the page area says when the checkout went to the browser, or could go nowhere.
  static constexpr const char* InBrowserNotice = "Finish the payment in your browser, then come back to the game.";
  static constexpr const char* NoPageNotice = "The payment page could not be opened. Close this and try again.";
  // Kinds of checkout page, for the timing report; the first that an address holds names it.
  static inline const std::vector<std::string> urlKeywords{"paypal", "3ds", "arcot", "reddot", "glocash"};

  // The desktop "Editor" view and the system browser instead of the web view (--dev).
  static inline bool developerMode = false;
  // How the panel that started a checkout is closed once its order is paid, by deposit type
  // ("paypal", "cash_app": the deposit panel; "credit_card": the card form). Those panels put
  // themselves here.
  static inline std::map<std::string, std::function<void()>> starterClosers;
  // How often each kind of starting panel has been shown; a checkout closes its starter only
  // while it still shows the purchase the checkout started from.
  static inline std::map<std::string, int> starterShows;

  Commodity commodity;
  WebViewParams webViewParams;
  std::shared_ptr<Platform::WebView> webView;
  int buyStatus = 0;  // 0 open, 1 confirmation sent, 2 answer received, 3 result handled
  std::string currPageStartedUrl;
  std::string currPageFinishedUrl;
  // The page went to the system browser; the order is queried when the player comes back.
  bool isBrowserMode = false;
  // Why the last web view could not be made ("" when it could).
  std::string webViewUnavailable;

  struct PageTiming {
    std::string url;
    float startedAt = 0;
    float seconds = -1;  // still loading
  };
  std::vector<PageTiming> pageTimings;

  // Layout, found below the panel when it wakes.
  Engine::Ref<Engine::GameObject> mobilePlatform;
  Engine::Ref<Engine::RectTransform> webRect;
  Engine::Ref<Engine::Text> noticeText;            // what the page area says while no page covers it
  Engine::Ref<Engine::GameObject> loadingSpinner;  // turns in the page area until the page has painted
  Engine::Ref<Engine::RectTransform> devpWebRect;
  Engine::Ref<Engine::InputField> urlInput;
  Engine::Ref<Engine::Text> descText;
  Engine::Ref<Engine::GameObject> descScrollView;
  Engine::Ref<Engine::Button> goButton, backButton, closeButton;
  // The player's header: a back arrow (a page back, or out of the checkout from its first page)
  // and a title naming the way of paying.
  Engine::Ref<Engine::Button> backArrowButton;
  Engine::Ref<Engine::Text> titleText;
  Engine::Ref<Engine::GameObject> editor;
  Engine::Ref<Engine::InputField> orderIdInput, endUrlInput, urlParamsInput, jsInput;
  Engine::Ref<Engine::Button> commitButton, editorCloseButton, copyButton;

  void _Awake() override;
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;

  void Show(const Commodity& commodity, const WebViewParams& params);
  void SetDevp();
  void OnClose(bool destroyWebView);
  void ConfirmCommit(const std::string& order_no, int pay_status, const std::string& end_url,
                     const std::string& url_params);

  // The once-a-second look at the address.
  void CheckEndUrl();
  static std::string UrlKind(const std::string& url);
  // The header's title for a deposit type.
  static std::string TitleFor(const std::string& depositeType);
  void OnBackArrow();
  bool IsShown() const;
  // Whether the page area still shows the panel's own loading state.
  bool IsLoading() const;

  static constexpr const char* OpeningLine = "Opening the checkout...";
  static constexpr const char* FailedLine = "The checkout page could not be opened.\nClose it and try again.";

 private:
  void ShowPanel();
  void HidePanel();
  void HideWebView();  // and lets it go
  bool AutoCreateWebView();
  void OpenInBrowser();
  void OnPageStarted(const std::string& url);
  void OnPageFinished(int status, const std::string& url);
  void OnPagePainted();
  void OnPageLoadFailed();
  // The page area's own state while no page shows there: a turning spinner with a line, or
  // just a line (an error, the browser's hint), or nothing once the page covers it.
  void ShowPageAreaState(const std::string& line, bool loading);
  void InjectFor(const std::string& url);
  void Describe(const std::string& what, const std::string& url);
  void ReportTimings();
  void ConfirmPayCenter(const std::string& order_no, int pay_status);
  void ConfirmBackend(const std::string& end_url, const std::string& url_params);
  // Whether an answer belongs to the checkout on show (a late one may come after a new Show).
  bool Current(int checkout) const { return checkout == checkout_; }
  static void CloseStarter(const std::string& depositeType, int starterShow);
  Platform::WebViewRect WebViewFrame() const;
  Engine::Routine KeepListening();

  Engine::Ref<Korvane::Utils::UIPanel> panel_;
  Korvane::Utils::IntervalTime timer_{1.0f};
  std::vector<Engine::Subscription> viewEvents_;
  int checkout_ = 0;
  int starterShow_ = 0;
  bool leftForBrowser_ = false;
  bool listening_ = false;
  bool pagePainted_ = false;
  Platform::WebViewRect viewFrame_;  // where the view was last put
};

}  // namespace NetWorkPayC
