#include "pay/WebViewCanvas.h"

#include <numeric>

#include "engine/Application.h"
#include "engine/Clipboard.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "net/Base64.h"
#include "net/ChargeWebviewCommitRequest.h"
#include "net/ChargeWebviewCommitResponse.h"
#include "net/HelperFuncs.h"
#include "pay/FunctionDefine.h"
#include "pay/OrderAnswer.h"
#include "pay/PayNotice.h"
#include "pay/PurchaseJournal.h"
#include "pay/QueryOrderRequest.h"
#include "pay/QueryOrderResponse.h"
#include "pay/QueryOrderState.h"

namespace NetWorkPayC {

using Engine::Debug;
using NetWork::HelperFuncs;

namespace {

// A missing child gives an empty Ref, and the helpers below skip empty ones, so a layout may leave
// out pieces without breaking the rest.
template <class T>
Engine::Ref<T> Below(Engine::Transform& root, const std::string& path) {
  Engine::Transform* t = root.Find(path);
  return t ? Engine::Ref<T>(t->gameObject().GetComponent<T>()) : Engine::Ref<T>();
}

Engine::Ref<Engine::GameObject> ObjectBelow(Engine::Transform& root, const std::string& path) {
  Engine::Transform* t = root.Find(path);
  return t ? Engine::Ref<Engine::GameObject>(t->gameObject()) : Engine::Ref<Engine::GameObject>();
}

void SetActive(const Engine::Ref<Engine::GameObject>& obj, bool on) {
  if (auto* o = obj.get()) o->SetActive(on);
}

void SetText(const Engine::Ref<Engine::InputField>& field, const std::string& text) {
  if (auto* f = field.get()) f->SetText(text);
}

std::string TextOf(const Engine::Ref<Engine::InputField>& field) {
  auto* f = field.get();
  return f ? f->text() : std::string();
}

void OnClick(const Engine::Ref<Engine::Button>& button, std::function<void()> fn) {
  if (auto* b = button.get()) b->onClick.AddListener(std::move(fn));
}

void ChargeSucceeded(const WebViewCanvas::Commodity& commodity, const std::string& order) {
  if (auto fd = FunctionDefine::Instance) fd->OnChargeSucc(commodity, order);
}

// With no FunctionDefine instance this is false, and ConfirmCommit takes the backend route.
bool IsPayCenter() {
  auto fd = FunctionDefine::Instance;
  return fd && fd->isPayCenter;
}

}  // namespace

void WebViewCanvas::_Awake() {
  auto* panel = GetComponent<Korvane::Utils::UIPanel>();
  if (!panel) panel = &gameObject().AddComponent<Korvane::Utils::UIPanel>();
  panel->Awake();  // it may wake after us; its canvas group is needed now
  panel_ = panel;

  Engine::Transform& root = transform();
  mobilePlatform = ObjectBelow(root, "MobilePlatform");
  if (auto* m = mobilePlatform.get()) {
    Engine::Transform& device = m->transform();
    webRect = Below<Engine::RectTransform>(device, "WebRect");
    noticeText = Below<Engine::Text>(device, "WebRect/Text");
    loadingSpinner = ObjectBelow(device, "WebRect/Spinner");
    devpWebRect = Below<Engine::RectTransform>(device, "DevpWebRect");
    urlInput = Below<Engine::InputField>(device, "Toolbar/InputField");
    descScrollView = ObjectBelow(device, "Toolbar/DescScrollView");
    descText = Below<Engine::Text>(device, "Toolbar/DescScrollView/Viewport/Content");
    goButton = Below<Engine::Button>(device, "Toolbar/Go");
    backButton = Below<Engine::Button>(device, "Toolbar/Back");
    closeButton = Below<Engine::Button>(device, "Toolbar/Close");
    backArrowButton = Below<Engine::Button>(device, "Toolbar/BackArrow");
    titleText = Below<Engine::Text>(device, "Toolbar/Title");
  }
  editor = ObjectBelow(root, "Editor");
  if (auto* e = editor.get()) {
    Engine::Transform& desk = e->transform();
    orderIdInput = Below<Engine::InputField>(desk, "order_id");
    endUrlInput = Below<Engine::InputField>(desk, "end_url");
    urlParamsInput = Below<Engine::InputField>(desk, "url_params");
    jsInput = Below<Engine::InputField>(desk, "js");
    if (auto* js = jsInput.get()) js->readOnly = true;  // shows the scripts; Copy takes them
    copyButton = Below<Engine::Button>(desk, "js/Copy");
    commitButton = Below<Engine::Button>(desk, "Commit");
    editorCloseButton = Below<Engine::Button>(desk, "Close");
  }

  Engine::Ref<WebViewCanvas> self(this);
  OnClick(goButton, [self] {
    if (!self) return;
    std::string url = TextOf(self->urlInput);
    if (url.empty() || !self->AutoCreateWebView()) return;
    self->webView->Load(url);
  });
  OnClick(backButton, [self] {
    if (self && self->webView) self->webView->GoBack();
  });
  OnClick(closeButton, [self] {
    if (self) self->OnClose(true);
  });
  OnClick(backArrowButton, [self] {
    if (self) self->OnBackArrow();
  });
  OnClick(editorCloseButton, [self] {
    if (self) self->OnClose(true);
  });
  OnClick(commitButton, [self] {
    if (!self) return;
    self->ConfirmCommit(self->webViewParams.order_no, 1, TextOf(self->endUrlInput), TextOf(self->urlParamsInput));
    self->OnClose(true);
  });
  OnClick(copyButton, [self] {
    if (self && !self->webViewParams.javascripts.empty())
      Engine::Clipboard::SetText(self->webViewParams.javascripts.front().script);
  });

  HidePanel();
  // A player's window is the device: the developer toolbar that the layout shows goes.
  if (!developerMode) SetDevp();
}

void WebViewCanvas::Update() {
  if (auto view = webView) {
    view->Poll();
    // The page area moves when the window takes another shape; the view goes with it.
    Platform::WebViewRect frame = WebViewFrame();
    if (webView == view && frame.width > 0 && !(frame == viewFrame_)) {
      viewFrame_ = frame;
      view->SetFrame(frame);
      Debug::Log("WebViewCanvas: the page area is now {0},{1} {2}x{3}", frame.x, frame.y, frame.width, frame.height);
    }
  }
  if (timer_.IsNextTime()) CheckEndUrl();
}

bool WebViewCanvas::IsLoading() const {
  auto* s = loadingSpinner.get();
  return s && s->activeSelf();
}

void WebViewCanvas::ShowPageAreaState(const std::string& line, bool loading) {
  if (auto* t = noticeText.get()) t->text = line;
  SetActive(loadingSpinner, loading);
}

void WebViewCanvas::CheckEndUrl() {
  // Once a confirmation is out, the address no longer matters; without this test the timer would
  // keep calling ConfirmCommit for as long as the page stayed on its end address.
  if (!webView || buyStatus != 0) return;
  std::string url = webView->Url();
  if (!url.empty() && webViewParams.IsEndUrl(url)) ConfirmCommit(webViewParams.order_no, 1, url, "");
}

bool WebViewCanvas::IsShown() const {
  auto* p = panel_.get();
  return p && p->canvasGroup && p->canvasGroup->alpha > 0;
}

void WebViewCanvas::ShowPanel() {
  if (auto* p = panel_.get()) p->Show();
}

void WebViewCanvas::HidePanel() {
  if (auto* p = panel_.get()) p->Hide();
}

void WebViewCanvas::Show(const Commodity& c, const WebViewParams& params) {
  ++checkout_;
  buyStatus = 0;
  currPageStartedUrl.clear();
  currPageFinishedUrl.clear();
  commodity = c;
  webViewParams = params;
  pageTimings.clear();
  isBrowserMode = false;
  leftForBrowser_ = false;
  starterShow_ = starterShows[params.deposite_type];

  // The server sends the scripts in Base64; one that does not decode could only fail in the page.
  std::vector<NetWork::JavaScript> decoded;
  for (const auto& js : webViewParams.javascripts) {
    if (auto text = NetWork::Base64::Decode(js.script)) {
      decoded.push_back({js.sub_string, *text});
    } else {
      Debug::LogWarning("WebViewCanvas: the script for '{0}' is not Base64 and is left out", js.sub_string);
    }
  }
  webViewParams.javascripts = std::move(decoded);

  ShowPanel();
  SetText(urlParamsInput, "");

  if (developerMode) {
    Engine::Application::OpenURL(webViewParams.url);
    SetActive(editor, true);
    SetActive(mobilePlatform, false);
    SetText(orderIdInput, webViewParams.order_id);
    SetText(endUrlInput, "");
    std::string list;
    for (const auto& js : webViewParams.javascripts) list += js.sub_string + ":\n" + js.script + "\n\n";
    SetText(jsInput, list);
    return;
  }
  SetActive(editor, false);
  SetActive(mobilePlatform, true);
  if (auto* t = titleText.get()) t->text = TitleFor(webViewParams.deposite_type);
  pagePainted_ = false;
  ShowPageAreaState(OpeningLine, true);
  if (AutoCreateWebView()) {
    webView->Load(webViewParams.url);
  } else {
    OpenInBrowser();
  }
}

void WebViewCanvas::OpenInBrowser() {
  Debug::LogWarning("WebViewCanvas: no web view ({0}); the checkout opens in the browser", webViewUnavailable);
  isBrowserMode = true;
  leftForBrowser_ = false;
  Describe("Opened in the browser", webViewParams.url);
  if (!Engine::Application::OpenURL(webViewParams.url)) {
    // Nowhere to pay: the player can only close, which asks the server about the order.
    Debug::LogError("WebViewCanvas: the browser could not be opened for the checkout page");
    ShowPageAreaState(NoPageNotice, false);
    PayNotice::ShowFailed(PayNotice::NoPageToast);
    isBrowserMode = false;
    return;
  }
  ShowPageAreaState(InBrowserNotice, false);
}

// The player is back from the browser: ask the server how the order stands.
void WebViewCanvas::OnApplicationFocus(bool focused) {
  if (!isBrowserMode) return;
  if (!focused) {
    leftForBrowser_ = true;
    return;
  }
  // A gain of focus counts only after a loss. One that arrives before the browser has come to the
  // front would otherwise ask about the order before the player could pay.
  if (!leftForBrowser_) return;
  // Cleared before confirming, so a pause event and a focus event for the same return ask once.
  isBrowserMode = false;
  ConfirmCommit(webViewParams.order_no, 1, "", "");
}

// Resuming counts as gaining focus and pausing as losing it, so either kind of event can mark the
// trip to the browser.
void WebViewCanvas::OnApplicationPause(bool paused) { OnApplicationFocus(!paused); }

Platform::WebViewRect WebViewCanvas::WebViewFrame() const {
  Platform::WebViewRect frame;
  auto* rect = webRect.get();
  if (!rect) return frame;
  Engine::Rect r = rect->ScreenRect();  // bottom-left origin
  frame.x = static_cast<int>(r.x);
  // The frame counts y from the top while ScreenRect counts from the bottom. On a screen 1080
  // high, a rect at y 100 with height 800 has its top edge at 900, so the frame's y is 1080 - 900
  // = 180.
  frame.y = static_cast<int>(static_cast<float>(world().screenHeight) - (r.y + r.height));
  frame.width = static_cast<int>(r.width);
  frame.height = static_cast<int>(r.height);
  return frame;
}

bool WebViewCanvas::AutoCreateWebView() {
  if (webView && webView->IsAlive()) return true;
  webView.reset();
  viewEvents_.clear();
  Platform::WebViewOptions options;
  options.frame = WebViewFrame();
  std::string whyNot;
  auto view = Platform::WebViewService::Create(options, whyNot);
  if (!view) {
    webViewUnavailable = whyNot.empty() ? "no reason given" : whyNot;
    return false;
  }
  webViewUnavailable.clear();
  webView = view;
  Engine::Ref<WebViewCanvas> self(this);
  std::weak_ptr<Platform::WebView> weak = view;
  auto mine = [self, weak] { return self && !weak.expired() && self->webView == weak.lock(); };
  viewEvents_.push_back(view->OnPageStarted.Subscribe([self, mine](const std::string& url) {
    if (mine()) self->OnPageStarted(url);
  }));
  viewEvents_.push_back(view->OnPageFinished.Subscribe([self, mine](int status, const std::string& url) {
    if (mine()) self->OnPageFinished(status, url);
  }));
  viewEvents_.push_back(view->OnPagePainted.Subscribe([self, mine](const std::string&) {
    if (mine()) self->OnPagePainted();
  }));
  viewEvents_.push_back(view->OnPageErrorReceived.Subscribe([](int code, const std::string& message) {
    Debug::LogWarning("WebViewCanvas: page error {0}: {1}", code, message);
  }));
  viewEvents_.push_back(view->OnPageLoadFailed.Subscribe([self, mine](int, const std::string&) {
    if (mine()) self->OnPageLoadFailed();
  }));
  // The player closed the view (or it went away): the panel closes, which confirms the order.
  view->OnShouldClose = [self, mine] {
    if (mine()) self->OnClose(false);
    return true;
  };
  viewFrame_ = options.frame;
  view->SetShowSpinnerWhileLoading(true);
  view->SetBackgroundColor(1, 1, 1, 1);
  if (!listening_) StartCoroutine(KeepListening());
  return true;
}

// The game loop sleeps while nothing is due; while a page is shown this keeps it coming round
// often enough to hear the web view promptly.
Engine::Routine WebViewCanvas::KeepListening() {
  listening_ = true;
  while (webView) {
    // Real time, so the loop keeps its pace of up to 20 rounds a second even when game time is
    // scaled or paused.
    Engine::WaitForSecondsRealtime tick(0.05f);  // named: see the splash screen's fade
    co_await tick;
  }
  listening_ = false;
}

void WebViewCanvas::Describe(const std::string& what, const std::string& url) {
  if (auto* t = descText.get()) t->text = what + "\n" + url;
}

void WebViewCanvas::OnPageStarted(const std::string& url) {
  currPageStartedUrl = url;
  // The entry waits for OnPageFinished to fill in its seconds; until then a negative value marks
  // it as still loading.
  pageTimings.push_back({url, Engine::Time::realtimeSinceStartup()});
  Describe("OnPageStarted", url);
}

void WebViewCanvas::OnPageFinished(int status, const std::string& url) {
  currPageFinishedUrl = url;
  // Searches from the newest entry for one still loading. The address is not compared, so a page
  // that finishes under another address after a redirect is still timed: started at 10.0 and
  // finished at 11.5 gives 1.5 seconds.
  for (auto it = pageTimings.rbegin(); it != pageTimings.rend(); ++it) {
    if (it->seconds < 0) {
      it->seconds = Engine::Time::realtimeSinceStartup() - it->startedAt;
      break;
    }
  }
  Describe("OnPageFinished " + std::to_string(status), url);
  InjectFor(url);
}

// From now on the page covers the page area; the panel's loading state under it goes.
void WebViewCanvas::OnPagePainted() {
  if (pagePainted_) return;
  pagePainted_ = true;
  ShowPageAreaState("", false);
}

// A page that could not be shown leaves the player a clear line instead of a spinner for ever;
// closing confirms the order as always. Once a page has shown, a later failed load leaves it.
void WebViewCanvas::OnPageLoadFailed() {
  if (pagePainted_ || buyStatus != 0) return;
  if (auto view = webView) view->Hide();
  ShowPageAreaState(FailedLine, false);
}

// The script defines `all`, which is run a second later so the page can settle first.
void WebViewCanvas::InjectFor(const std::string& url) {
  const NetWork::JavaScript* js = webViewParams.ScriptFor(url);
  // Pages with no script of their own are left untouched.
  if (!js || !webView) return;
  std::weak_ptr<Platform::WebView> weak = webView;
  auto logFailure = [](const char* what, const Platform::WebViewResult& r) {
    Debug::LogWarning("WebViewCanvas: {0} failed: identifier={1} data={2}", what, r.identifier, r.data);
  };
  // Three steps, each started from the answer to the one before: add the script, run its delayed
  // entry, and if that call fails, run the direct entry. The callbacks hold the view weakly, so
  // the chain ends quietly if the checkout closes in between.
  webView->AddJavaScript(js->script, [weak, logFailure](const Platform::WebViewResult& added) {
    auto view = weak.lock();
    if (!added.Succeeded()) {
      logFailure("AddJavaScript", added);
      return;
    }
    if (!view) return;
    view->EvaluateJavaScript(DelayedEntry, [weak, logFailure](const Platform::WebViewResult& delayed) {
      if (delayed.Succeeded()) return;
      logFailure(DelayedEntry, delayed);
      if (auto v = weak.lock())
        v->EvaluateJavaScript(DirectEntry, [logFailure](const Platform::WebViewResult& direct) {
          if (!direct.Succeeded()) logFailure(DirectEntry, direct);
        });
    });
  });
}

std::string WebViewCanvas::TitleFor(const std::string& depositeType) {
  if (depositeType == "paypal") return "Pay with PayPal";
  if (depositeType == "cash_app") return "Pay with Cash App";
  if (depositeType == "credit_card") return "Verify your card";
  return "Checkout";
}

// Like a phone's back key in a browser: a page back while there is one, else out of the
// checkout (which confirms the order, as Close does).
void WebViewCanvas::OnBackArrow() {
  if (webView && webView->CanGoBack()) {
    webView->GoBack();
    return;
  }
  OnClose(true);
}

// The first keyword in list order wins, not the first to appear in the address, so the order of
// urlKeywords decides when several match.
std::string WebViewCanvas::UrlKind(const std::string& url) {
  for (const auto& k : urlKeywords)
    if (url.find(k) != std::string::npos) return k;
  return "other";
}

void WebViewCanvas::ReportTimings() {
  if (pageTimings.empty()) return;
  // Pages that never finished add nothing to the sum: entries of 1.5, 0.8 and one still loading
  // give 2.30 seconds.
  float total = 0;
  for (const auto& t : pageTimings)
    if (t.seconds >= 0) total += t.seconds;
  Debug::Log("WebViewCanvas: {0} pages loaded in {1:.2f} s ({2} first)", pageTimings.size(), total,
             UrlKind(pageTimings.front().url));
}

// Once the order is being confirmed the page has nothing more to do: the view goes, and with
// it the browser's processes, even if the answer never comes.
void WebViewCanvas::HideWebView() {
  // Takes the view out of webView before stopping it, which also ends the KeepListening loop at
  // its next round.
  if (auto view = std::exchange(webView, nullptr)) {
    view->Hide();
    view->Stop();
  }
  viewEvents_.clear();
}

// The single way to settle the open order. pay_status is 1 from the end address, the Commit button
// and the return from the browser, and 0 from OnClose. A payment-centre order uses order_no and
// pay_status; a backend order uses the end address and url_params and is named by
// webViewParams.order_id.
void WebViewCanvas::ConfirmCommit(const std::string& order_no, int pay_status, const std::string& end_url,
                                  const std::string& url_params) {
  // The first caller wins. The answer handlers call OnClose, which comes back here, and this test
  // keeps that from sending another request.
  if (buyStatus > 0) return;
  ReportTimings();
  if (IsPayCenter()) {
    ConfirmPayCenter(order_no, pay_status);
  } else {
    ConfirmBackend(end_url, url_params);
  }
}

void WebViewCanvas::ConfirmPayCenter(const std::string& order_no, int pay_status) {
  buyStatus = 1;
  Engine::Ref<WebViewCanvas> self(this);
  int checkout = checkout_;
  Commodity paying = commodity;
  const std::string depositeType = webViewParams.deposite_type, appOrderId = webViewParams.order_id;
  const int starterShow = starterShow_;
  auto request = std::make_shared<QueryOrderRequest>(
      order_no, [self, checkout, paying, depositeType, order_no, appOrderId, starterShow](const std::string& text) {
        // A late answer for an earlier checkout still settles its own order, never the current one.
        bool current = self && self->Current(checkout);
        if (current) {
          self->buyStatus = 2;
          self->webViewParams.channel.clear();
          self->buyStatus = 3;
        }
        if (PayNotice::Settle(OrderAnswer::OfQuery(text, order_no, appOrderId), paying, order_no)) {
          ChargeSucceeded(paying, order_no);
          if (current) CloseStarter(depositeType, starterShow);
        }
        if (current) self->OnClose(true);
      });
  request->OnNoAnswer = [paying, order_no] { PayNotice::NoAnswer(paying, order_no); };
  request->AddParam("pay_status", pay_status);
  request->SetWaitName("WebViewCanvas");
  request->waitDesc = ConfirmingDesc;
  // Asked after by the reconciler if this never gets an answer.
  PurchaseJournal::NoteConfirmationSent(order_no);
  request->Get();
  HideWebView();
  HidePanel();
}

void WebViewCanvas::ConfirmBackend(const std::string& end_url, const std::string& url_params) {
  buyStatus = 1;
  Engine::Ref<WebViewCanvas> self(this);
  int checkout = checkout_;
  Commodity paying = commodity;
  const std::string order = webViewParams.order_id;
  auto request = std::make_shared<NetWork::ChargeWebviewCommitRequest>(
      order, end_url, url_params, [self, checkout, paying, order](std::shared_ptr<NetWork::Response> resp) {
        bool current = self && self->Current(checkout);
        if (current) self->buyStatus = 3;
        if (PayNotice::Settle(OrderAnswer::OfCommit(resp, order), paying, order)) ChargeSucceeded(paying, order);
        if (current) self->OnClose(true);
      });
  request->waitName = "WebViewCanvas";
  request->waitDesc = ConfirmingDesc;
  // The end address is kept with the order, so a commit sent again says the same.
  PurchaseJournal::NoteEndUrl(order, end_url);
  PurchaseJournal::NoteConfirmationSent(order);
  request->Post();
  HideWebView();
  HidePanel();
}

void WebViewCanvas::CloseStarter(const std::string& depositeType, int starterShow) {
  // Only while the panel still shows the purchase this checkout started from.
  if (starterShows[depositeType] != starterShow) return;
  auto it = starterClosers.find(depositeType);
  if (it != starterClosers.end() && it->second) it->second();
}

void WebViewCanvas::OnClose(bool destroyWebView) {
  // Closing counts as an attempt to settle: the player may have paid just before leaving. The
  // address is read as an argument because confirming drops the view. If a confirmation is already
  // out, this call does nothing.
  ConfirmCommit(webViewParams.order_no, 0, webView ? webView->Url() : std::string(), "");
  if (auto view = std::exchange(webView, nullptr)) {
    view->Stop();
    view->CleanCache();
    // Forgotten either way: the next checkout makes a new one, and letting go of this one
    // ends its browser process.
    if (destroyWebView) view->Hide();
  }
  viewEvents_.clear();
  isBrowserMode = false;
  HidePanel();
}

void WebViewCanvas::SetDevp() {
  auto* field = urlInput.get();
  bool visible = field && field->gameObject().activeSelf();
  for (Engine::GameObject* o : {field ? &field->gameObject() : nullptr, goButton ? &goButton->gameObject() : nullptr,
                                backButton ? &backButton->gameObject() : nullptr, descScrollView.get()})
    if (o) o->SetActive(!visible);
  // The player's header sits where the developer's toolbar does: one or the other shows.
  for (Engine::GameObject* o :
       {backArrowButton ? &backArrowButton->gameObject() : nullptr, titleText ? &titleText->gameObject() : nullptr})
    if (o) o->SetActive(visible);
}

}  // namespace NetWorkPayC
