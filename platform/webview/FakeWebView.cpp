/*
 * Plays page events and script answers through one queue of steps that Poll() runs, while the
 * owner's requests are mostly just logged in `calls`. The event methods and Answer() only add
 * steps, so tests see no handler run before Poll(). The factory stands in for the real one in
 * WebViewService, keeping the options and views it handled, and puts the former factory back when
 * destroyed.
 */
#include "platform/webview/FakeWebView.h"

#include <algorithm>

namespace Platform {

void FakeWebView::PageStarted(const std::string& pageUrl) {
  queued_.push_back([this, pageUrl] {
    // The address changes on delivery, so Url() gives the old one until Poll().
    url = pageUrl;
    OnPageStarted(pageUrl);
  });
}

void FakeWebView::PageFinished(const std::string& pageUrl, int status) {
  queued_.push_back([this, pageUrl, status] {
    url = pageUrl;
    OnPageFinished(status, pageUrl);
  });
}

void FakeWebView::PagePainted(const std::string& pageUrl) {
  queued_.push_back([this, pageUrl] { OnPagePainted(pageUrl); });
}

void FakeWebView::SetFrame(const WebViewRect& r) {
  calls.push_back("frame " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
                  std::to_string(r.height));
}

void FakeWebView::PageError(int code, const std::string& message, bool endsLoad) {
  queued_.push_back([this, code, message, endsLoad] {
    // Both reports run in one step, so no other queued event can fall between them.
    OnPageErrorReceived(code, message);
    if (endsLoad) OnPageLoadFailed(code, message);
  });
}

void FakeWebView::PlayerCloses() {
  queued_.push_back([this] {
    ++shouldCloseAsked;
    // With no handler set the answer counts as yes. A no leaves the view alive, and the player can
    // ask again.
    lastShouldCloseAnswer = OnShouldClose ? OnShouldClose() : true;
    if (lastShouldCloseAnswer) alive = false;
  });
}

void FakeWebView::Dies() {
  queued_.push_back([this] {
    ++shouldCloseAsked;
    // The answer is recorded for the test but does not keep the view alive.
    lastShouldCloseAnswer = OnShouldClose ? OnShouldClose() : true;
    alive = false;
  });
}

bool FakeWebView::HasCall(const std::string& call) const {
  // Compares whole entries: "load" alone does not match "load <url>".
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

void FakeWebView::Load(const std::string& pageUrl) { calls.push_back("load " + pageUrl); }

void FakeWebView::AddJavaScript(const std::string& script, WebViewResultHandler done) {
  calls.push_back("add_script " + script);
  addedScripts.push_back(script);
  Answer(addResultCodes, std::move(done));
}

void FakeWebView::EvaluateJavaScript(const std::string& script, WebViewResultHandler done) {
  calls.push_back("eval " + script);
  evaluatedScripts.push_back(script);
  Answer(evalResultCodes, std::move(done));
}

void FakeWebView::SetBackgroundColor(float r, float g, float b, float a) {
  background[0] = r;
  background[1] = g;
  background[2] = b;
  background[3] = a;
}

void FakeWebView::Answer(std::deque<std::string>& codes, WebViewResultHandler done) {
  std::string code = "0";
  // The code is taken when the script is requested, not when it is answered. With "1" queued, the
  // first request gets "1" and "failed", the second "0" and no text.
  if (!codes.empty()) {
    code = codes.front();
    codes.pop_front();
  }
  std::string id = std::to_string(nextId_++);
  // Liveness is checked at the request too, so an answer already queued keeps its code if the view
  // dies before delivery.
  if (!alive) code = "-1";
  // A request without a handler has still used up a code and an id by now.
  if (!done) return;
  queued_.push_back([done = std::move(done), id, code] { done({id, code, code == "0" ? "" : "failed"}); });
}

void FakeWebView::Poll() {
  // Needs a view owned by a shared_ptr; shared_from_this throws otherwise.
  auto self = shared_from_this();  // a handler may let go of the last owner
  // What the handlers queue now waits for the next Poll, as on a real view.
  std::deque<std::function<void()>> batch;
  batch.swap(queued_);
  // The batch runs to its end even when a step ends the view.
  for (auto& step : batch) step();
}

FakeWebViewFactory::FakeWebViewFactory() {
  previous_ =
      WebViewService::SetFactory([this](const WebViewOptions& o, std::string& whyNot) -> std::shared_ptr<WebView> {
        // Recorded before the refusal check, so a refused request shows in `options` but not in
        // `created`, and their indexes can differ.
        options.push_back(o);
        if (!refusal.empty()) {
          whyNot = refusal;
          return nullptr;
        }
        auto view = std::make_shared<FakeWebView>();
        created.push_back(view);
        return view;
      });
}

// Each factory puts back what it replaced, so nested ones must be destroyed in reverse order.
FakeWebViewFactory::~FakeWebViewFactory() { WebViewService::SetFactory(std::move(previous_)); }

}  // namespace Platform
